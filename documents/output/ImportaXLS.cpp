#include "documents/output/ImportaXLS.h"

#include <QHash>
#include <QSqlQuery>
#include <cmath>

#include "core/util/Arrotondamenti.h"
#include "core/util/FileCsvExcel.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "platform/Excel.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"

namespace orv {
namespace {

enum class Tipo { Numero, Testo, Data };

// The headers of row 1 in capitals; the last column of a name wins, as TrovaColonnaExcel finds.
QHash<QString, int> Intestazioni(const FoglioExcel& T) {
  QHash<QString, int> colonne;
  for (int c = 1; c <= T.ultimaColonna(); ++c) {
    const QString nome = T.cella(1, c).toString().trimmed().toUpper();
    if (!nome.isEmpty()) colonne.insert(nome, c);
  }
  return colonne;
}

// The cell as the field's kind, or nothing when it is empty or does not read as one.
QVariant Cella(const FoglioExcel& T, int riga, int colonna, Tipo tipo) {
  const QVariant v = T.cella(riga, colonna);
  if (!v.isValid() || v.isNull() || v.toString().trimmed().isEmpty()) return {};
  switch (tipo) {
    case Tipo::Testo:
      return v.toString();
    case Tipo::Numero: {
      bool ok = false;
      const double d = v.toDouble(&ok);
      if (ok) return d;
      const std::optional<double> n = leggiNumero(v.toString());
      return n ? QVariant(*n) : QVariant();
    }
    case Tipo::Data: {
      if (v.metaType().id() == QMetaType::QDate) return v;
      if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime().date();
      bool ok = false;
      const double seriale = v.toDouble(&ok);
      if (ok) return QDate(1899, 12, 30).addDays(static_cast<qint64>(seriale));
      const std::optional<QDate> d = leggiData(v.toString());
      return d ? QVariant(*d) : QVariant();
    }
  }
  return {};
}

}  // namespace

QString CodiceIvaPredefinito(const TDMDocumento_RK& doc) {
  QSqlQuery q(doc.connessione());
  q.setForwardOnly(true);
  if (q.exec(QStringLiteral("select first 1 CODICE from ALIVA where PREDEF = 'S' order by CODICE")) &&
      q.next()) {
    const QString c = q.value(0).toString().trimmed();
    if (!c.isEmpty()) return c;
  }
  return QStringLiteral("022");
}

bool InserisciRigaXLS(TDMDocumento_RK& doc, const FoglioExcel& T, int riga_xls,
                      const QString& appoiva) {
  MemTable& testa = *doc.TMemTesta();
  MemTable& d = *doc.TMemDett();
  const QHash<QString, int> colonne = Intestazioni(T);
  if (!d.Append()) return false;
  const auto metti = [&](const char* campo, Tipo tipo, const QVariant& predefinito) {
    const QString nome = QString::fromLatin1(campo);
    const auto c = colonne.constFind(nome);
    QVariant v = c == colonne.constEnd() ? QVariant() : Cella(T, riga_xls, *c, tipo);
    d.SetValue(nome, v.isValid() ? v : predefinito);
  };
  d.SetValue("PROGRESSIVO", 0);
  d.SetValue("RIFTESTA", testa.Value("PROGRESSIVO"));
  d.SetValue("NRIGA", doc.UltimaRiga);
  d.SetValue("PROVENIENZA", 0);
  for (const char* c : {"RIGAPADRE", "ARTICOLO", "QTA", "PREZZO", "SCONTO1", "SCONTO2", "SCONTO3",
                        "QTAEVASA", "COSTONETTOUNIT"})
    metti(c, Tipo::Numero, 0);
  metti("TIPORIGA", Tipo::Testo, QStringLiteral("A"));
  for (const char* c :
       {"DESCRIZIONE", "CONTABILITA", "CONTABILITA_DESCR", "LOTTO", "NSERIE", "CODCOMPOSTO"})
    metti(c, Tipo::Testo, QString());
  metti("UM", Tipo::Testo, QStringLiteral("PZ"));
  metti("CODIVAART", Tipo::Testo, appoiva);
  metti("DATACONSEGNA", Tipo::Data, QDate::currentDate());
  for (const char* c : {"CALCOLALO", "STAMPALO", "PRZFISSO"}) metti(c, Tipo::Testo, "S");
  for (const char* c : {"NASCONDIPREZZI", "ODC", "OAF", "FIXEVASA"}) metti(c, Tipo::Testo, "N");
  metti("MOVMAG", Tipo::Testo, testa.Value("MOVMAG"));
  metti("MAG", Tipo::Testo, testa.Value("MOVMAG"));
  metti("AGE", Tipo::Numero, testa.Value("AGE"));
  metti("PROVV", Tipo::Numero, testa.Value("PROVVBASE"));
  metti("ANNO", Tipo::Numero, testa.Value("COMPETENZA"));
  metti("LTIPODOC", Tipo::Testo, testa.Value("TIPODOC"));
  for (const char* c : {"PREZZONETTO", "TOTPARZ", "TOTCOSTO", "IMPORTOPROVV"})
    if (colonne.contains(QString::fromLatin1(c))) metti(c, Tipo::Numero, 0);

  const QString ltipo = d.Value("LTIPODOC").toString().trimmed();
  d.SetValue("ODC", ltipo == QLatin1String("ODC") ? "S" : "N");
  d.SetValue("OAF", ltipo == QLatin1String("OAF") ? "S" : "N");

  // The item completes what the sheet left out.
  const qint64 articolo = d.Value("ARTICOLO").toLongLong();
  const bool completa = !d.Value("CODCOMPOSTO").toString().trimmed().isEmpty() &&
                        !d.Value("DESCRIZIONE").toString().trimmed().isEmpty() &&
                        d.Value("COSTONETTOUNIT").toDouble() != 0 &&
                        d.Value("PREZZO").toDouble() != 0;
  if (articolo > 0 && !completa) {
    QSqlQuery q(doc.connessione());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select * from ARTICOLI where PROGRESSIVO = ?"));
    q.addBindValue(articolo);
    if (q.exec() && q.next()) {
      const auto v = [&q](const QString& c) { return q.value(c); };
      if (!q.next()) {
        if (d.Value("CODCOMPOSTO").toString().trimmed().isEmpty())
          d.SetValue("CODCOMPOSTO", v("CODCOMPOSTO"));
        if (d.Value("DESCRIZIONE").toString().trimmed().isEmpty())
          d.SetValue("DESCRIZIONE", v("DESCRIZIONE"));
        if (d.Value("COSTONETTOUNIT").toDouble() == 0) {
          const double przqta = v("PRZQTA").toDouble();
          d.SetValue("COSTONETTOUNIT",
                     przqta != 0 ? v("COSTONETTISSIMO").toDouble() / przqta
                                 : v("COSTONETTISSIMO").toDouble());
        }
        if (d.Value("PREZZO").toDouble() == 0) {
          bool ok = false;
          int listino = testa.Value("LISTINO").toString().trimmed().toInt(&ok);
          if (!ok) listino = 1;
          if (listino < 1) {
            d.SetValue("PREZZO", d.Value("COSTONETTOUNIT"));
            d.SetValue("PREZZONETTO", d.Value("COSTONETTOUNIT"));
            for (const char* s : {"SCONTO1", "SCONTO2", "SCONTO3"}) d.SetValue(s, 0);
          } else {
            double prezzo = v(QStringLiteral("PV%1").arg(std::min(listino, 8))).toDouble();
            RoundMio(prezzo, 2, "v");
            d.SetValue("PREZZO", prezzo);
          }
        }
      }
    }
  }
  doc.CalcolaPrzQta();
  if (d.Post()) return true;
  d.Cancel();
  return false;
}

bool ImportaCorpoXLS(TDMDocumento_RK& doc, const QString& file_source) {
  const QString iva = CodiceIvaPredefinito(doc);
  CartellaExcel excel;
  if (!ApriFileExcel(file_source, excel, 1) || !excel.foglioAttivo()) return false;
  const FoglioExcel& T = *excel.foglioAttivo();
  MemTable& d = *doc.TMemDett();
  const int ultima = T.ultimaRiga();
  std::unique_ptr<Avanzamento> avanzamento;
  if (ultima > 10) {
    RichiestaAvanzamento r;
    r.titolo = QStringLiteral("Importazione da foglio XLS...");
    r.massimo = ultima - 1;
    r.annullabile = true;
    avanzamento = doc.interazione().ApriAvanzamento(r);
  }
  d.DisableControls();
  for (int riga = 2; riga <= ultima; ++riga) {
    if (avanzamento && avanzamento->Annullato()) break;
    InserisciRigaXLS(doc, T, riga, iva);
    if (avanzamento) avanzamento->Avanza();
  }
  d.EnableControls();
  if (avanzamento) avanzamento->Chiudi();
  return true;
}

}  // namespace orv
