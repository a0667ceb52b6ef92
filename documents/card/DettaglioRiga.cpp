// The row detail window's rules.
#include "documents/card/DettaglioRiga.h"

#include <QtCore/qnamespace.h>

#include "core/datamodule/TDM_RK.h"
#include "core/util/PercorsiProcessi.h"
#include "core/util/Query.h"
#include "documents/card/SchedaDocumento.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {

namespace {

// Reads a field as trimmed text, so a null value and one made only of blanks both compare as
// empty.
QString Testo(const DataSet& d, const char* campo) {
  return d.Value(QLatin1String(campo)).toString().trimmed();
}

// An inserted row counts as being edited just like a changed one, so callers call Edit() only when
// the row is in neither state.
bool InModifica(const DataSet& d) {
  return d.State() == StatoDataSet::Modifica || d.State() == StatoDataSet::Inserimento;
}

// Capitals, digits and the underscore are enough here because paese_ is turned to capitals in the
// constructor before it is filtered.
const QString kAmmessiPaese = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_");

}  // namespace

// Settles the order-like flag and the country once, from the head as it stands when the window is
// built; a later change of TIPODOC or of the country fields is not picked up. Three types are
// order-like by themselves, any other type depends on its flag being C, F or T.
DettaglioRiga::DettaglioRiga(TDM_RK& dm, TDMDocumento_RK& doc, bool modificabile)
    : dm_(dm), doc_(doc), modificabile_(modificabile) {
  MemTable& testa = *doc_.TMemTesta();
  const QString tipo = Testo(testa, "TIPODOC");
  if (tipo == "ODC" || tipo == "OAF" || tipo == "ODT") {
    evasa_ = true;
  } else {
    const QString flag = dm_.GetFlagDisimpegna(tipo).trimmed();
    evasa_ = flag == "C" || flag == "F" || flag == "T";
  }
  paese_ = testa.Value(tipo == QLatin1String("OAF") ? "NAZIONE1" : "NAZIONE2")
               .toString()
               .toUpper()
               .trimmed();
}

// Hands out the card's own rows table, not a copy, so every method here acts on whichever row that
// table is positioned on.
MemTable& DettaglioRiga::Righe() const { return *doc_.TMemDett(); }

QString DettaglioRiga::SuggerimentoAnnotazione() const {
  return evasa_ ? QStringLiteral("N.B.: IMPEDISCE EVADIBILITA' AUTOMATICA DELLA PRESENTE RIGA ORDINE")
                : QString();
}

// A translation is keyed by item and country, so a row without an item, or a holder without a
// country, has nothing to translate.
bool DettaglioRiga::TraduzioneVisibile() const {
  return !paese_.isEmpty() && Righe().Value("ARTICOLO").toLongLong() > 0;
}

QString DettaglioRiga::SuggerimentoTraduzione() const {
  return "Imposta traduzione per questo paese (" + paese_ + ")";
}

bool DettaglioRiga::SalvaVisibile() const { return InModifica(Righe()); }

// Checks run from the row number to the parent and stop at the first refusal, before anything is
// written. A row that is not being edited returns empty like a posted one, so the window can
// close.
QString DettaglioRiga::SalvaEdEsci() {
  MemTable& r = Righe();
  if (!InModifica(r)) return {};
  const int nriga = r.Value("NRIGA").toInt();
  const int padre = r.Value("RIGAPADRE").toInt();
  if (doc_.RigheNonValide().contains(QString::number(nriga))) return QStringLiteral("EdNRiga");
  // Only top-level rows are parents.
  if (padre > 0 && !doc_.PadriValidi().contains(QString::number(padre)))
    return QStringLiteral("EdRigaPadre");
  // A row cannot be its own parent: with NRIGA 4 and RIGAPADRE 4 the parent editor is named even
  // when 4 is among the valid parents.
  if (nriga == padre) return QStringLiteral("EdRigaPadre");
  // The question comes last in the condition, so the user is asked only for a row that carries an
  // amount, has CALCOLALO at "S" and lacks a VAT code. Declining does not stop the save: the row
  // is posted with the code still empty.
  const bool conImporto = r.Value("PREZZO").toDouble() != 0 || r.Value("TOTPARZ").toDouble() != 0;
  if (conImporto && Testo(r, "CALCOLALO") == QLatin1String("S") &&
      Testo(r, "CODIVAART").isEmpty() &&
      doc_.interazione().Messaggio(
          QStringLiteral("Impostare in automatico l'aliquota predefinita?"), TMDomanda,
          QStringLiteral("Sì;No")) == 100)
    r.SetValue("CODIVAART",
               dm_.CodicePredefTabella(QStringLiteral("ALIVA"), QStringLiteral("CODICE")));
  if (!r.Post()) return QStringLiteral("EdNRiga");
  return {};
}

// The text is parsed before the row enters edit, so a refused number leaves both the value and the
// row's state alone. The row stays unposted afterwards; SalvaEdEsci posts it or Chiudi gives it
// up.
bool DettaglioRiga::Digita(const QString& campo, const QString& testo) {
  MemTable& r = Righe();
  const int i = r.FindField(campo);
  if (!modificabile_ || i < 0) return false;
  QVariant valore;
  if (!testo.trimmed().isEmpty()) {
    const auto v = leggiImportoDigitato(testo.trimmed());
    if (!v) return false;
    valore = *v;
  } else {
    // Clearing the editor means zero, not null and not an error, and the row is repriced from that
    // zero.
    valore = 0;
  }
  if (!InModifica(r) && !r.Edit()) return false;
  r.SetValue(campo, valore);
  // Must follow SetValue, since the repricing has to see the new amount.
  doc_.CalcolaPrzQta();
  return true;
}

// Looks up the translation for item and country, offers it in a dialog, then deletes, updates or
// inserts according to the answer and to whether a record was found. TRADUZIONI is written through
// the connection directly, apart from the row's own edit.
bool DettaglioRiga::Traduzione() {
  MemTable& r = Righe();
  const qint64 articolo = r.Value("ARTICOLO").toLongLong();
  const QString paese = FiltraCaratteri(paese_, kAmmessiPaese);
  if (!modificabile_ || articolo <= 0 || paese.isEmpty()) return false;
  QueryDataSet q(dm_.Connessione);
  q.SetSQL(QStringLiteral("Select * from TRADUZIONI where ARTICOLO=:P0 and PAESE=:P1"));
  q.SetParametro("P0", articolo);
  q.SetParametro("P1", paese);
  if (!q.Open()) return false;
  // Zero stands for "no translation yet" and later chooses between insert and update, and between
  // delete and doing nothing.
  const qint64 id = q.RecordCount() > 0 ? q.Value("PROGRESSIVO").toLongLong() : 0;
  QVariant risposta;
  if (dm_.DoDialogs(13, "Inserisci/Modifica traduzione per (" + paese + ")", QVariant(),
                    QVariant(), QVariantList{q.Value("TRADUZIONE").toString()}, risposta,
                    true) != 1)
    return false;
  // The memo dialog answers with the text itself.
  const QString traduzione = risposta.typeId() == QMetaType::QVariantList
                                 ? risposta.toList().value(0).toString()
                                 : risposta.toString();
  if (traduzione.trimmed().isEmpty()) {
    // An empty answer deletes the translation there is; where there is none it stores
    // nothing and the description stays.
    if (id == 0) return false;
    return EseguiSQL(QStringLiteral("Delete from TRADUZIONI where PROGRESSIVO=:P0"),
                     dm_.Connessione, QVariantList{id}, QVariantList{TipoParametro::Intero});
  }
  const bool scritta =
      id > 0 ? EseguiSQL(QStringLiteral("Update TRADUZIONI set TRADUZIONE=:P0 where PROGRESSIVO=:P1"),
                         dm_.Connessione, QVariantList{traduzione, id},
                         QVariantList{TipoParametro::Testo, TipoParametro::Intero})
             : EseguiSQL(QStringLiteral("Insert into TRADUZIONI (PROGRESSIVO, ARTICOLO, PAESE, "
                                        "TRADUZIONE) values (0, :P0, :P1, :P2)"),
                         dm_.Connessione, QVariantList{articolo, paese, traduzione},
                         QVariantList{TipoParametro::Intero, TipoParametro::Testo,
                                      TipoParametro::Testo});
  // The row's description follows only after the table was written, so a failed statement leaves
  // DESCRIZIONE as it was.
  if (!scritta) return false;
  if (!InModifica(r) && !r.Edit()) return false;
  r.SetValue("DESCRIZIONE", traduzione);
  return true;
}

// Works on the text alone and does not check that it is a number: "12.5" typed in QTA becomes
// "12,5", while the same text in any field not listed comes back untouched.
QString DettaglioRiga::TestoDigitato(const QString& campo, const QString& testo) {
  static const QStringList kCampi = {"QTA", "PREZZO", "PREZZONETTO", "TOTPARZ"};
  if (!kCampi.contains(campo)) return testo;
  QString t = testo;
  return t.replace(QLatin1Char('.'), QLatin1Char(','));
}

// The row counts as open when the card allows changes or when it is already being edited;
// PulsanteConto needs that only for the buttons that write, so the description can also be shown
// on a read-only row.
bool DettaglioRiga::ContoPulsante(int bottone) {
  MemTable& r = Righe();
  if (!r.Active()) return false;
  return PulsanteConto(dm_, doc_.interazione(), r, QStringLiteral("CONTABILITA"), bottone,
                       modificabile_ || InModifica(r));
}

// F9 on a read-only row skips the choice but still reloads the lookup, and returns false because
// no agent was set.
bool DettaglioRiga::TastoAgente(int tasto) {
  if (tasto != Qt::Key_F9 && tasto != Qt::Key_F2) return false;
  MemTable& r = Righe();
  bool scelto = false;
  if (tasto == Qt::Key_F9 && (modificabile_ || InModifica(r))) {
    // Kinds: customers, suppliers, carriers, agents, liquidators, deleted.
    if (dm_.SelezionaSoggetto(QVariantList{false, false, false, true, false, false}) == 6) {
      QVariant valori;
      dm_.GetSoggettoFromXMLSoggetti(valori, dm_.RisultatoModale.toString());
      bool ok = false;
      const qint64 agente = valori.toList().value(0).toString().trimmed().toLongLong(&ok);
      // The agent is written only if the first returned value is a whole number; otherwise AGE
      // keeps its old value and the row is not put in edit.
      if (ok && (InModifica(r) || r.Edit())) {
        r.SetValue("AGE", agente);
        scelto = true;
      }
    }
  }
  // Runs after a cancelled choice too, so that changes made to the agents meanwhile reach the
  // lookup.
  doc_.InitTabelle(12);
  return scelto || tasto == Qt::Key_F2;
}

// The values are read by position, so their order is part of the contract; the constant 0 holds
// the third place.
QVariantList DettaglioRiga::ParametriStorico() const {
  MemTable& testa = *doc_.TMemTesta();
  MemTable& r = Righe();
  return {testa.Value("FILIDESTDOC").toLongLong(), r.Value("ARTICOLO").toLongLong(), 0,
          Testo(testa, "RAGSOC1"), Testo(r, "CODCOMPOSTO")};
}

// Only an edit in progress is cancelled, so calling this after a successful SalvaEdEsci leaves the
// posted row intact.
void DettaglioRiga::Chiudi() {
  if (InModifica(Righe())) Righe().Cancel();
}

}  // namespace orv
