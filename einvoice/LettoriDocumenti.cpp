/*
 * Fills the import window's two lists and holds the pieces the readers share. LettorePerCodifica
 * picks a reader, whose Leggi passes documents and rows to ElencoLetto; that class posts them into
 * the two tables and remembers the listed keys. The helpers in lettori turn a file into lines and
 * a line into fields, numbers and dates, and Ferma ends a reading by throwing ErroreLettura.
 */
#include "einvoice/LettoriDocumenti.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "core/util/Arrotondamenti.h"
#include "core/util/DatePeriodi.h"
#include "einvoice/LettoriComuni.h"
#include "platform/Codifica.h"
#include "platform/FormatoItaliano.h"
#include "platform/dataset/MemTable.h"

namespace orv {

QString ErroreLettura::testo() const {
  return QStringLiteral("Errore nel file %1, riga %2: %3").arg(file).arg(riga).arg(motivo);
}

ElencoLetto::ElencoLetto(MemTable& lista, MemTable& righe) : lista_(lista), righe_(righe) {}

// The key enters chiavi_ before the post and leaves it again when the post is refused, so a later
// line with the same key can try once more. False therefore means either a repeated key or a
// refused post.
bool ElencoLetto::Documento(const DocumentoLetto& d) {
  if (chiavi_.contains(d.chiave)) return false;
  chiavi_.insert(d.chiave);
  lista_.Append();
  lista_.SetValue("CODUNIVOCO", d.chiave);
  lista_.SetValue("TIPO", d.tipo);
  lista_.SetValue("NUMERAZIONE", d.numerazione);
  lista_.SetValue("DATAEMISS", d.data.isValid() ? QVariant(d.data) : QVariant());
  lista_.SetValue("CAUSALE", d.causale);
  lista_.SetValue("RIFORDINE", d.rifordine);
  lista_.SetValue("IMPORTONETTO", d.netto);
  lista_.SetValue("IVA", d.iva);
  lista_.SetValue("IMPORTOIVATO", d.ivato);
  lista_.SetValue("_SELEZIONATO", QStringLiteral("N"));
  if (!d.dataSdi.isEmpty()) {
    // The list keeps the exchange system's day; the text stays whole in RIFORDINE.
    if (const auto g = leggiData(d.dataSdi.left(10))) lista_.SetValue("DataSDI", *g);
  }
  lista_.SetValue("IDENTSDI", d.identSdi);
  lista_.SetValue("NOMEFILESDI", d.nomeFileSdi);
  if (!lista_.Post()) {
    lista_.Cancel();
    chiavi_.remove(d.chiave);
    return false;
  }
  return true;
}

void ElencoLetto::Riga(const RigaLetta& r) {
  // id_ grows on every call, also when the row brings its own id or its post is refused; Righe()
  // returns this count.
  ++id_;
  righe_.Append();
  righe_.SetValue("ID", r.id > 0 ? r.id : id_);
  righe_.SetValue("CODUNIVOCO2", r.documento);
  righe_.SetValue("CODICE", r.codice);
  righe_.SetValue("CODICE2", r.codice2);
  righe_.SetValue("DESCRIZIONE", r.descrizione);
  righe_.SetValue("UM", r.um);
  righe_.SetValue("QTA", r.qta);
  righe_.SetValue("MOLT", r.molt);
  righe_.SetValue("IMPORTO", r.importo);
  righe_.SetValue("SC1", r.sc1);
  righe_.SetValue("SC2", r.sc2);
  righe_.SetValue("SC3", r.sc3);
  righe_.SetValue("TOTRIGA", r.totriga);
  righe_.SetValue("IVA", r.iva);
  righe_.SetValue("_SELEZIONATO", QStringLiteral("N"));
  if (r.nriga) righe_.SetValue("NRIGA", *r.nriga);
  if (!righe_.Post()) righe_.Cancel();
}

// An amount of 50 on a quantity of 4 gives IMPORTO 12.5. The discounts are set to 0 because the
// price already comes from the whole row amount, which TOTRIGA keeps as given.
bool ElencoLetto::PrezzoDaImportoRiga(const QString& documento, int nriga, double importo) {
  if (!righe_.Locate(QStringLiteral("CODUNIVOCO2;NRIGA"), QVariantList{documento, nriga}))
    return false;
  const double qta = righe_.Value("QTA").toDouble();
  if (qta <= 0) return false;
  double prezzo = importo / qta;
  RoundMio(prezzo, 5, QStringLiteral("V"));
  righe_.Edit();
  righe_.SetValue("IMPORTO", prezzo);
  for (const char* sconto : {"SC1", "SC2", "SC3"}) righe_.SetValue(QLatin1String(sconto), 0.0);
  righe_.SetValue("TOTRIGA", importo);
  if (righe_.Post()) return true;
  righe_.Cancel();
  return false;
}

std::unique_ptr<LettoreDocumenti> LettorePerCodifica(int codifica) {
  switch (codifica) {
    case 0:
    case 4:
      return LettoreDbf(codifica);
    case 9:
    case 10:
    case 12:
      return LettoreCsv(codifica);
    case 100:
      return LettoreFattureRicevute();
    default:
      // Codings without a case here reach LettoreFisso, which returns null for those it does not
      // know.
      return LettoreFisso(codifica);
  }
}

QDate CalcolaDataMEF(const QString& testo) {
  const QDate riserva = leggiData(testo).value_or(QDate(2000, 1, 1));
  // A part past the end of the text is empty, hence no number, and falls back to riserva.
  // "20240315" gives 15 March 2024.
  const auto parte = [&testo](int da, int n, int altrimenti) {
    bool ok = false;
    const int v = testo.mid(da, n).toInt(&ok);
    return ok ? v : altrimenti;
  };
  return QDate(parte(0, 4, riserva.year()), parte(4, 2, riserva.month()),
               parte(6, 2, riserva.day()));
}

QString TipoDocumentoRicevuto(const QString& codice) {
  static const QHash<QString, QString> tipi = {
      {"TD01", "Fattura"},
      {"TD24", "Fattura"},
      {"TD25", "Fattura"},
      {"TD26", "Fattura"},
      {"TD02", "Acc./Ant. su fattura"},
      {"TD03", "Acc./Ant. su parcella"},
      {"TD04", "Nota di credito"},
      {"TD05", "Nota di Debito"},
      {"TD06", "Parcella"},
      {"TD07", "Fattura semplificata"},
      {"TD08", "Nota di credito semplificata"}};
  return tipi.value(codice);
}

namespace lettori {

void Ferma(const QString& file, int riga, const QString& motivo) {
  throw ErroreLettura{NomeFile(file), riga, motivo};
}

QString NomeFile(const QString& percorso) { return QFileInfo(percorso).fileName(); }

// One empty element after the last line break is dropped. Blank lines in between stay, so an
// element's index plus 1 is its line number in the file.
QStringList Righe(const QString& file, bool utf8) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) Ferma(file, 0, QStringLiteral("impossibile aprire il file"));
  const QByteArray byte = f.readAll();
  QString testo;
  if (utf8) {
    QStringDecoder d(QStringDecoder::Utf8);
    testo = d.decode(byte);
  } else {
    testo = decodificaTesto(byte);
  }
  QStringList righe = testo.split(u'\n');
  if (!righe.isEmpty() && righe.last().isEmpty()) righe.removeLast();
  for (QString& r : righe)
    if (r.endsWith(u'\r')) r.chop(1);
  return righe;
}

// The extension runs from the last dot and is compared in upper case, so estensioni must hold
// entries such as ".TXT"; an empty list lets every file through.
QStringList ConEstensione(const QStringList& file, const QStringList& estensioni) {
  if (estensioni.isEmpty()) return file;
  QStringList scelti;
  for (const QString& f : file) {
    const QString nome = NomeFile(f);
    const qsizetype punto = nome.lastIndexOf(u'.');
    if (punto >= 0 && estensioni.contains(nome.mid(punto).toUpper())) scelti << f;
  }
  return scelti;
}

// The whole field must be a number within the range of int; "12A" or a larger value gives
// predefinito.
int Intero(QStringView testo, int predefinito) {
  bool ok = false;
  const int v = testo.trimmed().toInt(&ok);
  return ok ? v : predefinito;
}

double Reale(QStringView testo, double predefinito) {
  return leggiNumeroRegionale(testo).value_or(predefinito);
}

Tracciato::Tracciato(QList<CampoFisso> campi) : t_(campi, [&campi] {
  // The record length is the furthest end of a field, so the fields may be declared in any order.
  int fine = 1;
  for (const CampoFisso& c : campi) fine = std::max(fine, c.fine());
  return fine;
}()) {
  Q_ASSERT(t_.valido());
}

int Tracciato::indice(const char* nome) const {
  const int i = t_.indice(QLatin1String(nome));
  Q_ASSERT(i >= 0);
  return i;
}

// Field positions start at 1 and spaces are kept. A field at 71 of length 8 on a line of 74
// characters gives the four characters 71 to 74.
QString Tracciato::Grezzo(QStringView riga, int campo) const {
  const CampoFisso& c = t_.campi().at(campo);
  if (c.inizio > riga.size()) return {};
  return riga.mid(c.inizio - 1, c.lunghezza).toString();
}

QDate DataMEF(const QString& testo, const QString& file, int riga) {
  const QDate d = CalcolaDataMEF(testo);
  if (!d.isValid()) Ferma(file, riga, QStringLiteral("data non valida \"%1\"").arg(testo));
  return d;
}

}  // namespace lettori
}  // namespace orv
