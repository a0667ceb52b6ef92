/*
 * Copies a template workbook into a new one, replacing placeholders with dataset values.
 * RiempiModelloExcel opens the template and hands each sheet, with its output sheet, to one
 * Riempitore. That class walks the template rows, decides how many times each is written and moves
 * the dataset cursors as it goes. Template and output rows are counted apart, so repeated rows
 * push the following ones down and dropped rows leave no gap.
 */
#include "platform/ModelloExcel.h"

#include <QDateTime>
#include <QSet>

#include "platform/Excel.h"
#include "platform/dataset/DataSet.h"
#include "platform/report/ModelloReport.h"

namespace orv {

namespace {

// A null or closed dataset, or one with a negative record number, gives an invalid value, which
// copia leaves unwritten. Date-times become text to the minute even in a cell that is one
// placeholder.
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

// Names are stored in upper case, so each lookup must raise its key the same way. `d_` is a
// reference: the data must outlive the filler.
class Riempitore {
 public:
  explicit Riempitore(const DatiModelloExcel& d) : d_(d) {
    for (auto it = d.dataset.begin(); it != d.dataset.end(); ++it)
      dataset_.insert(it.key().toUpper(), it.value());
    for (const QString& t : d.teste) teste_.insert(t.toUpper());
  }

  void riempi(const FoglioExcel& sorgente, FoglioExcel& f) {
    sorgente_ = &sorgente;
    uscita_ = &f;
    scritta_ = 0;
    colonne_ = sorgente.ultimaColonna();
    for (const QString& t : teste_)
      if (DataSet* d = dataset_.value(t); d && d->Active()) d->First();
    DataSet* testa = d_.legame ? dataset_.value(d_.legame->testa.toUpper()) : nullptr;
    // Without an active head dataset and link fields, each template row is handled once on its
    // own, with no block.
    const bool collegate = testa && testa->Active() && !d_.legame->campi.isEmpty();
    if (!collegate) {
      for (int r = 1; r <= sorgente.ultimaRiga(); ++r) riga(r, nullptr);
      return;
    }
    // The rows that name a dataset form one block, repeated per head record.
    int prima = 0, ultima = 0;
    // Placeholders in rows 4 and 6 give the block 4-6; row 5 belongs to it even if it names no
    // dataset.
    for (int r = 1; r <= sorgente.ultimaRiga(); ++r) {
      if (!nominaDataset(r)) continue;
      if (!prima) prima = r;
      ultima = r;
    }
    for (int r = 1; r < (prima ? prima : sorgente.ultimaRiga() + 1); ++r) riga(r, nullptr);
    if (!prima) return;
    // The head must also be in `teste`; otherwise riga would treat it as a repeated dataset and
    // move the cursor this loop advances. A head without records drops the block.
    for (bool ok = testa->First(); ok && !testa->Eof(); ok = testa->Next())
      for (int r = prima; r <= ultima; ++r) riga(r, testa);
    for (int r = ultima + 1; r <= sorgente.ultimaRiga(); ++r) riga(r, nullptr);
  }

 private:
  // The repeated dataset a template row names first (empty: none).
  QString ripetuto(int r) const {
    // Cells are searched left to right: a row naming two repeated datasets follows the first and
    // takes the other's current record.
    for (int c = 1; c <= colonne_; ++c) {
      const QVariant v = sorgente_->cella(r, c);
      if (v.metaType().id() != QMetaType::QString) continue;
      for (const QString& s : NomiSegnaposti(v.toString())) {
        const QString nome = s.section(u'.', 0, 0).toUpper();
        if (dataset_.contains(nome) && !teste_.contains(nome)) return nome;
      }
    }
    return {};
  }
  bool nominaDataset(int r) const {
    for (int c = 1; c <= colonne_; ++c) {
      const QVariant v = sorgente_->cella(r, c);
      if (v.metaType().id() != QMetaType::QString) continue;
      for (const QString& s : NomiSegnaposti(v.toString()))
        if (dataset_.contains(s.section(u'.', 0, 0).toUpper())) return true;
    }
    return false;
  }
  // A template row: once, or once per record of the dataset it repeats (with a head, only the
  // head's own rows of the linked dataset).
  void riga(int r, const DataSet* testa) {
    const QString nome = ripetuto(r);
    DataSet* d = nome.isEmpty() ? nullptr : dataset_.value(nome);
    if (nome.isEmpty()) {
      copia(r);
      return;
    }
    // A repeated row whose dataset is null or closed is not written at all.
    if (!d || !d->Active()) return;
    const bool filtra = testa && d_.legame && nome == d_.legame->righe.toUpper();
    for (bool ok = d->First(); ok && !d->Eof(); ok = d->Next()) {
      if (filtra && !stessoLegame(*d, *testa)) continue;
      copia(r);
    }
  }
  // Keys are compared as text, so the integer 7 matches the string "7".
  bool stessoLegame(const DataSet& righe, const DataSet& testa) const {
    for (const QString& c : d_.legame->campi)
      if (righe.Value(c).toString() != testa.Value(c).toString()) return false;
    return true;
  }
  QVariant valore(const QString& segnaposto) const {
    // "CLI.NOME" splits at the first dot into dataset CLI and field NOME; without a dot the value
    // is empty.
    const int punto = int(segnaposto.indexOf(u'.'));
    if (punto < 0) return {};
    return valoreCampo(dataset_.value(segnaposto.left(punto).toUpper()), segnaposto.mid(punto + 1));
  }
  void copia(int r) {
    // Counted even when no cell is written, so blank template rows keep their place. If row 3 is
    // written for three records, row 4 lands on output row 6.
    ++scritta_;
    for (int c = 1; c <= colonne_; ++c) {
      QVariant v = sorgente_->cella(r, c);
      if (v.metaType().id() == QMetaType::QString) {
        const QString solo = SoloSegnaposto(v.toString());
        v = !solo.isEmpty() ? valore(solo)
                            : QVariant(SostituisciSegnaposti(v.toString(), [this](const QString& n) {
                                return testoCampo(valore(n));
                              }));
      }
      if (v.isValid() && !v.isNull()) uscita_->impostaCella(scritta_, c, v);
    }
  }

  const DatiModelloExcel& d_;
  QHash<QString, DataSet*> dataset_;
  QSet<QString> teste_;
  const FoglioExcel* sorgente_ = nullptr;
  FoglioExcel* uscita_ = nullptr;
  int scritta_ = 0, colonne_ = 0;
};

}  // namespace

bool RiempiModelloExcel(const QString& modello, const DatiModelloExcel& dati,
                        const QString& destinazione, QString* errore) {
  CartellaExcel xls;
  if (!xls.apri(modello, errore)) return false;
  const int fogli = dati.soloPrimoFoglio ? 1 : xls.numeroFogli();
  CartellaExcel uscita;
  Riempitore riempitore(dati);
  for (int n = 1; n <= fogli; ++n) {
    const FoglioExcel& sorgente = xls.foglio(n);
    const QString nome = sorgente.nome().isEmpty() ? QStringLiteral("Foglio%1").arg(n) : sorgente.nome();
    if (n == 1) uscita.nuova(nome);
    FoglioExcel& f = n == 1 ? uscita.foglio(1) : uscita.inserisciFoglio(n);
    if (n > 1) f.rinomina(nome);
    riempitore.riempi(sorgente, f);
  }
  uscita.selezionaFoglio(1);
  return uscita.salva(destinazione, errore);
}

}  // namespace orv
