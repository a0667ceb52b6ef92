#include "accounting/books/print/EsportaExcel.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include "platform/Excel.h"
#include "platform/Interazione.h"
#include "platform/Percorsi.h"
#include "platform/dataset/DataSet.h"
#include "platform/report/ModelloReport.h"

namespace orv::contabilita {

namespace {

enum class Banda { Fissa, Testa, Righe };

Banda bandaDi(const FoglioExcel& f, int riga) {
  Banda b = Banda::Fissa;
  for (int c = 1; c <= f.ultimaColonna(); ++c) {
    const QVariant v = f.cella(riga, c);
    if (v.metaType().id() != QMetaType::QString) continue;
    for (const QString& s : NomiSegnaposti(v.toString())) {
      if (s.startsWith(QLatin1String("Table."), Qt::CaseInsensitive)) return Banda::Righe;
      if (s.startsWith(QLatin1String("Master."), Qt::CaseInsensitive)) b = Banda::Testa;
    }
  }
  return b;
}

QVariant valoreCampo(const DataSet* d, const QString& campo) {
  if (!d || !d->Active() || d->RecNo() < 0) return {};
  const QVariant v = d->Value(campo);
  if (v.metaType().id() == QMetaType::QDateTime)
    return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
  return v;
}

QString testoCampo(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return {};
  if (v.metaType().id() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
  return v.toString();
}

// A template cell with the values of the current rows: a cell that is one placeholder keeps
// the value's type.
QVariant riempiCella(const QVariant& cella, const DataSet* riga, const DataSet* testa) {
  if (cella.metaType().id() != QMetaType::QString) return cella;
  auto valore = [&](const QString& nome) -> QVariant {
    const int punto = nome.indexOf('.');
    const QString origine = nome.left(punto), campo = nome.mid(punto + 1);
    if (origine.compare("Table", Qt::CaseInsensitive) == 0) return valoreCampo(riga, campo);
    if (origine.compare("Master", Qt::CaseInsensitive) == 0) return valoreCampo(testa, campo);
    return {};
  };
  const QString solo = SoloSegnaposto(cella.toString());
  if (!solo.isEmpty()) return valore(solo);
  return SostituisciSegnaposti(cella.toString(),
                               [&](const QString& n) { return testoCampo(valore(n)); });
}

bool stessoLegame(const DataSet& righe, const DataSet& testa, const QStringList& campi) {
  for (const QString& c : campi)
    if (righe.Value(c).toString() != testa.Value(c).toString()) return false;
  return true;
}

}  // namespace

QString PercorsoTemplate(const QString& Template, const QString& cartellaProgramma) {
  if (Template.isEmpty()) return {};
  if (Template.contains('/') || Template.contains('\\')) return Template;
  return trovaFile(cartellaProgramma, Template);
}

EsitoEsportazione EsportaTemplateExcel(const QString& modello, DataSet& Table, DataSet* Master,
                                       const QString& MasterField, const QString& cartella) {
  EsitoEsportazione esito;
  CartellaExcel xls;
  if (!xls.apri(modello, &esito.errore)) return esito;
  const FoglioExcel sorgente = xls.foglio(1);
  CartellaExcel uscita;
  uscita.nuova(sorgente.nome().isEmpty() ? QStringLiteral("Foglio1") : sorgente.nome());
  FoglioExcel& f = *uscita.foglioAttivo();

  const QStringList legami = MasterField.split(';', Qt::SkipEmptyParts);
  const bool collegate = Master && Master->Active() && !legami.isEmpty();
  const int colonne = sorgente.ultimaColonna();
  int scritta = 0;
  auto copiaRiga = [&](int r, const DataSet* riga, const DataSet* testa) {
    ++scritta;
    for (int c = 1; c <= colonne; ++c) {
      const QVariant v = riempiCella(sorgente.cella(r, c), riga, testa);
      if (v.isValid() && !v.isNull()) f.impostaCella(scritta, c, v);
    }
  };
  // Rows of the head and row bands form one block, repeated per head row when linked.
  int primaBanda = 0, ultimaBanda = 0;
  for (int r = 1; r <= sorgente.ultimaRiga(); ++r) {
    if (bandaDi(sorgente, r) == Banda::Fissa) continue;
    if (!primaBanda) primaBanda = r;
    ultimaBanda = r;
  }
  if (Master && Master->Active()) Master->First();
  auto blocco = [&](const DataSet* testa) {
    for (int r = primaBanda; r && r <= ultimaBanda; ++r) {
      const Banda b = bandaDi(sorgente, r);
      if (b != Banda::Righe) {
        copiaRiga(r, nullptr, testa);
        continue;
      }
      for (bool ok = Table.First(); ok && !Table.Eof(); ok = Table.Next()) {
        if (collegate && !stessoLegame(Table, *testa, legami)) continue;
        copiaRiga(r, &Table, testa);
      }
    }
  };
  for (int r = 1; r < (primaBanda ? primaBanda : sorgente.ultimaRiga() + 1); ++r)
    copiaRiga(r, nullptr, Master);
  if (primaBanda) {
    if (collegate) {
      for (bool ok = Master->First(); ok && !Master->Eof(); ok = Master->Next()) blocco(Master);
    } else {
      blocco(Master);
    }
  }
  if (primaBanda)
    for (int r = ultimaBanda + 1; r <= sorgente.ultimaRiga(); ++r) copiaRiga(r, nullptr, Master);

  const QString dove = cartella.isEmpty() ? cartellaTemporanea() : cartella;
  QTemporaryFile nome(QDir(dove).filePath(QStringLiteral("~XXXXXX.xlsx")));
  nome.setAutoRemove(false);
  if (!nome.open()) {
    esito.errore = nome.errorString();
    return esito;
  }
  esito.file = nome.fileName();
  nome.close();
  if (!uscita.salva(esito.file, &esito.errore)) {
    QFile::remove(esito.file);
    return esito;
  }
  esito.ok = true;
  if (qEnvironmentVariable("LUDRAFIN_NO_OPEN") != QLatin1String("1"))
    InterazioneAttiva().MostraFile(esito.file);
  return esito;
}

}  // namespace orv::contabilita
