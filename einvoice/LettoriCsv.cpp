// The wholesalers' CSV document sheets: codings 9, 10 and 12. Fields are split at ";" with no
// text qualifier; a line short of a field the layout reads stops the reading.
#include <QDateTime>
#include <QSqlQuery>

#include "core/datamodule/TDM_RK.h"
#include "core/util/Arrotondamenti.h"
#include "core/util/FileCsvExcel.h"
#include "einvoice/LettoriComuni.h"
#include "platform/FormatoItaliano.h"

namespace orv {
namespace {

using namespace lettori;

// Turns semicolon sheets into documents and rows handed to an ElencoLetto. The tables below pair
// field names with zero-based column indexes, CampiRiga checks a line against one of them and
// gives its fields by name, and the readers copy these into DocumentoLetto and RigaLetta. A
// document is handed over before its rows, which point back to it through its key. LettoreCsv
// picks the reader by coding, while CampiCsvGrossista exposes the same tables to other code.
const QList<CampoCsv> kCampi9 = {{"CHIAVE", 1},   {"DATA", 3},         {"RIFORDINE", 11},
                                 {"RIFORDINE2", 12}, {"MARCA", 13},    {"CODICE", 14},
                                 {"DESCRIZIONE", 15}, {"UM", 16},      {"QTA", 17},
                                 {"IMPORTO", 18},  {"TOTRIGA", 28},    {"CODICE2", 31}};
// Applies to the first line of a file only; the lines after it are read with kCampi10R. The
// highest index is 5, so that first line needs at least six fields.
const QList<CampoCsv> kCampi10T = {{"CHIAVE", 3}, {"DATA", 4}, {"RIFORDINE", 5}};
const QList<CampoCsv> kCampi10R = {
    {"CODICE", 2}, {"DESCRIZIONE", 4}, {"IMPORTO", 5}, {"QTA", 6}};
// Read from the same line as the first row: each data line holds document columns on the left and
// row columns from 31 on.
const QList<CampoCsv> kCampi12T = {{"CHIAVE", 1}, {"DATA", 2}, {"NETTO", 28}, {"IVATO", 29}};
const QList<CampoCsv> kCampi12R = {{"MARCA", 31}, {"CODICE", 32}, {"DESCRIZIONE", 35},
                                   {"UM", 36},    {"QTA", 37},    {"IMPORTO", 46},
                                   {"IVA", 50}};

// The fields of one line by the layout's names; the line must reach the layout's last field.
class CampiRiga {
 public:
  // Keeps a reference to the layout, so the list passed in must outlive the object; the constants
  // above do. The line number is used only in the error message.
  CampiRiga(const QList<CampoCsv>& campi, const QString& riga, const QString& file, int n)
      : campi_(campi) {
    DividiRigaCSV(valori_, riga, QStringLiteral(";"), QString());
    // A last separator ends an empty last field: the line has it.
    if (riga.endsWith(u';')) valori_ << QString();
    int ultimo = 0;
    // Indexes start at 0, so the field count must exceed the highest one: kCampi9 reaches 31 and
    // needs 32 fields. Checking here lets the lookup by name use at() without a range test.
    for (const CampoCsv& c : campi) ultimo = std::max(ultimo, c.indice);
    if (valori_.size() <= ultimo)
      Ferma(file, n,
            QStringLiteral("la riga ha %1 campi, ne servono %2").arg(valori_.size()).arg(ultimo + 1));
  }
  // Gives the field without surrounding blanks. A name that the layout lacks is a programming
  // error: it trips the assertion in debug builds and reads as empty text otherwise.
  QString operator[](const char* nome) const {
    for (const CampoCsv& c : campi_)
      if (qstrcmp(c.nome, nome) == 0) return valori_.at(c.indice).trimmed();
    Q_ASSERT(false);
    return {};
  }

 private:
  const QList<CampoCsv>& campi_;
  QStringList valori_;
};

// A date that cannot be read does not stop the import: the document takes the current day instead.
QDate DataOppureOggi(const QString& testo) {
  return leggiData(testo).value_or(QDateTime::currentDateTime().date());
}

// A number that begins with the decimal comma gets its zero first.
double RealeVirgola(QString testo) {
  // Only a comma in first position is handled: ",85" becomes "0,85" before the conversion, and
  // text that is still no number counts as 0.
  if (testo.startsWith(u',')) testo.prepend(u'0');
  return Reale(testo, 0);
}

// Works the total out for sheets that carry none, to two decimals: 3 pieces at 1.234 make 3.702,
// kept as 3.70.
double TotaleRiga(double qta, double importo) {
  double t = qta * importo;
  RoundMio(t, 2, QStringLiteral("V"));
  return t;
}

// Builds several documents from one file, every line repeating its document's data next to the
// row's. Lines are compared only with the one before, so the rows of a document must stand
// together.
class LettoreElfi : public LettoreDocumenti {
 public:
  void Leggi(const ContestoLettura& c, ElencoLetto& elenco) override {
    for (const QString& file : ConEstensione(c.file, {".CSV"})) {
      const QStringList righe = Righe(file);
      QString chiave;
      for (int n = 1; n < righe.size(); ++n) {
        const CampiRiga f(kCampi9, righe.at(n), file, n + 1);
        const QString k = f["CHIAVE"];
        // The first data line opens a document even when its key is empty, which a comparison with
        // the still empty chiave alone would miss.
        if (n == 1 || k != chiave) {
          DocumentoLetto d;
          d.chiave = d.numerazione = k;
          d.data = DataOppureOggi(f["DATA"]);
          d.rifordine = f["RIFORDINE"] + u' ' + f["RIFORDINE2"];
          elenco.Documento(d);
        }
        chiave = k;
        RigaLetta r;
        r.documento = k;
        r.codice = f["MARCA"] + f["CODICE"];
        r.codice2 = Marca(c, f["MARCA"]) + f["CODICE2"];
        r.descrizione = f["DESCRIZIONE"];
        r.um = f["UM"];
        r.qta = Reale(f["QTA"], 0);
        r.importo = Reale(f["IMPORTO"], 0);
        r.totriga = Reale(f["TOTRIGA"], 0);
        elenco.Riga(r);
      }
    }
  }

 private:
  // The wholesaler's manufacturer prefix as the Metel one, when a conversion row says so.
  QString Marca(const ContestoLettura& c, const QString& sigla) {
    // Each prefix is looked up once per reader, and an empty result is remembered too, so a failed
    // query is not tried again for that prefix.
    const auto trovata = marche_.constFind(sigla);
    if (trovata != marche_.cend()) return *trovata;
    QString marca;
    if (c.dm) {
      if (!conversione_) {
        // Prepared at the first unknown prefix and then reused, so it stays tied to the connection
        // of that first call.
        conversione_ = std::make_unique<QSqlQuery>(c.dm->Connessione);
        conversione_->setForwardOnly(true);
        conversione_->prepare(QStringLiteral(
            "select first 1 ASIGLA from TABCONVERSIONI where DALISTINO = ? and ALISTINO = ? and "
            "DASIGLA = ? order by ID"));
      }
      QSqlQuery& q = *conversione_;
      // The values are bound by position and must follow the order of the question marks in the
      // query.
      q.addBindValue(QStringLiteral("ELFI"));
      q.addBindValue(QStringLiteral("LISTINI_METEL"));
      q.addBindValue(sigla);
      if (q.exec()) {
        // A query that runs but finds no row, or a blank one, leaves the prefix as it is; without
        // a data module or when the query fails the result is empty, and codice2 is then the bare
        // code.
        marca = sigla;
        if (q.next() && !q.value(0).toString().trimmed().isEmpty())
          marca = q.value(0).toString().trimmed();
      }
      q.finish();
    }
    marche_.insert(sigla, marca);
    return marca;
  }
  QHash<QString, QString> marche_;
  std::unique_ptr<QSqlQuery> conversione_;
};

// Takes each file as one document: its first line gives the header and the following ones the
// rows, all under the same key.
class LettoreCometCsv : public LettoreDocumenti {
 public:
  void Leggi(const ContestoLettura& c, ElencoLetto& elenco) override {
    for (const QString& file : ConEstensione(c.file, {".CSV"})) {
      const QStringList righe = Righe(file);
      QString chiave;
      for (int n = 0; n < righe.size(); ++n) {
        if (n == 0) {
          // An empty first line is passed over here, since CampiRiga would stop the reading on it
          // as too short.
          if (righe.at(0).isEmpty()) continue;
          const CampiRiga f(kCampi10T, righe.at(0), file, 1);
          DocumentoLetto d;
          chiave = f["CHIAVE"];
          // Without a number the file's zero-based place in the full list serves as key, so files
          // lacking one stay apart: the third file gets "2".
          if (chiave.isEmpty()) chiave = QString::number(c.file.indexOf(file));
          d.chiave = d.numerazione = chiave;
          d.data = DataOppureOggi(f["DATA"]);
          d.rifordine = f["RIFORDINE"];
          elenco.Documento(d);
          continue;
        }
        const CampiRiga f(kCampi10R, righe.at(n), file, n + 1);
        RigaLetta r;
        r.documento = chiave;
        r.codice = r.codice2 = f["CODICE"];
        r.descrizione = f["DESCRIZIONE"];
        r.qta = RealeVirgola(f["QTA"]);
        r.importo = RealeVirgola(f["IMPORTO"]);
        r.totriga = TotaleRiga(r.qta, r.importo);
        elenco.Riga(r);
      }
    }
  }
};

// Takes each file as one document whose header data comes from the first data line, after a line
// of titles that is skipped.
class LettoreLElettrica : public LettoreDocumenti {
 public:
  void Leggi(const ContestoLettura& c, ElencoLetto& elenco) override {
    for (const QString& file : ConEstensione(c.file, {".CSV"})) {
      const QStringList righe = Righe(file);
      if (righe.size() < 2) continue;
      QString chiave;
      if (!righe.at(1).isEmpty()) {
        const CampiRiga f(kCampi12T, righe.at(1), file, 2);
        DocumentoLetto d;
        chiave = f["CHIAVE"];
        if (chiave.isEmpty()) chiave = QString::number(c.file.indexOf(file));
        d.chiave = d.numerazione = chiave;
        d.data = DataOppureOggi(f["DATA"]);
        d.netto = Reale(f["NETTO"], 0);
        d.ivato = Reale(f["IVATO"], 0);
        // The sheet gives net and gross only, so the tax is their difference: 122 less 100 gives
        // 22.
        d.iva = d.ivato - d.netto;
        elenco.Documento(d);
      }
      for (int n = 1; n < righe.size(); ++n) {
        const CampiRiga f(kCampi12R, righe.at(n), file, n + 1);
        RigaLetta r;
        r.documento = chiave;
        r.id = n;
        r.codice = r.codice2 = f["MARCA"] + f["CODICE"];
        r.descrizione = f["DESCRIZIONE"];
        r.um = f["UM"];
        r.qta = Reale(f["QTA"], 0);
        r.importo = Reale(f["IMPORTO"], 0);
        r.totriga = TotaleRiga(r.qta, r.importo);
        // Only the rate written exactly "22" is turned into a code; with other values r.iva keeps
        // its default.
        if (f["IVA"] == QLatin1String("22")) r.iva = QStringLiteral("022");
        elenco.Riga(r);
      }
    }
  }
};

}  // namespace

// Only "T" selects the header layout, and other values give the row one; coding 9 has a single
// layout for both. The pointer refers to a constant of this file and must not be deleted; unknown
// codings give null.
const QList<CampoCsv>* CampiCsvGrossista(int codifica, const QString& riga) {
  const bool testa = riga == QLatin1String("T");
  switch (codifica) {
    case 9: return &kCampi9;
    case 10: return testa ? &kCampi10T : &kCampi10R;
    case 12: return testa ? &kCampi12T : &kCampi12R;
    default: return nullptr;
  }
}

// Each call makes a new reader owned by the caller, with its own prefix cache; null means the
// coding is not a CSV one handled here.
std::unique_ptr<LettoreDocumenti> LettoreCsv(int codifica) {
  switch (codifica) {
    case 9: return std::make_unique<LettoreElfi>();
    case 10: return std::make_unique<LettoreCometCsv>();
    case 12: return std::make_unique<LettoreLElettrica>();
    default: return nullptr;
  }
}

}  // namespace orv
