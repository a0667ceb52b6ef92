/*
 * Provides the operations on a document's rows: numbers for new rows, subtotals, deletion marks,
 * discounts, bulk field changes and selection. Numbers come from plain reads of the local DATASET
 * table; most bulk changes are statements on that same table, and methods that may move the
 * current row go back to it by bookmark. The mark SELEZIONATO links the methods: SelezionaRighe
 * sets it, and the deletion, discount and field methods act on the rows where it is S.
 * ImpostaCampoSuRigheDocumentoDefinitivo writes to the stored rows in DOCD instead.
 */
#include "documents/services/ServiziRighe.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>
#include <map>
#include <optional>

#include "core/datamodule/TDM_RK.h"
#include "core/util/Query.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "platform/CatalogoFb.h"
#include "platform/FormatoItaliano.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"
#include "platform/dataset/MemTable.h"

namespace orv {

namespace {

// A local read that leaves the table as it is: the numbering runs while a row is being
// posted. Null is 0; nothing when the read fails.
std::optional<int> InteroLocale(MemTable& t, const QString& sql, const QVariantList& valori = {}) {
  if (!t.Active()) return std::nullopt;
  QSqlQuery q(t.Connessione());
  q.setForwardOnly(true);
  if (!q.prepare(sql)) return std::nullopt;
  for (int k = 0; k < valori.size(); ++k) q.bindValue(k, valori[k]);
  if (!q.exec()) return std::nullopt;
  if (!q.next()) return 0;
  return q.value(0).isNull() ? 0 : q.value(0).toInt();
}

// A read that fails also counts as empty.
bool Vuota(MemTable& t) { return InteroLocale(t, QStringLiteral("SELECT COUNT(*) FROM DATASET")).value_or(0) == 0; }

// The table's own name of a column, when it is one of its data fields.
std::optional<QString> CampoDati(const DataSet& t, const QString& campo) {
  // The name ends up in statement text, where it cannot be a parameter, so it must be a valid
  // identifier. Calculated fields are refused below because they are not stored columns.
  if (!IdentificatoreValido(campo)) return std::nullopt;
  const int i = t.FindField(campo);
  if (i < 0 || t.Field(i).Calcolato) return std::nullopt;
  return t.Field(i).Nome;
}

// A text as the column's type takes it: a date in the regional form, a number; nothing when
// it is not one.
std::optional<QVariant> ValorePerCampo(const CampoDataSet& campo, const QString& testo) {
  // There are two kinds of nothing here: an empty optional refuses the text, while a null QVariant
  // inside it is a valid value that clears the field. An empty text clears a date but is refused
  // for an integer.
  switch (campo.Tipo) {
    case TipoDato::Data: {
      if (testo.trimmed().isEmpty()) return QVariant();
      const auto d = leggiData(testo.trimmed());
      if (!d) return std::nullopt;
      return d->toString(Qt::ISODate);
    }
    case TipoDato::DataOra: {
      if (testo.trimmed().isEmpty()) return QVariant();
      // The first ten characters are read and the time becomes midnight: 15/03/2024 14:30 gives
      // 2024-03-15 00:00:00.000.
      const auto d = leggiData(testo.trimmed().left(10));
      if (!d) return std::nullopt;
      return QDateTime(*d, QTime(0, 0)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    }
    case TipoDato::Intero:
    case TipoDato::Intero64: {
      bool ok = false;
      // Decimals are refused, not cut: 3,5 is no integer.
      const qint64 v = testo.trimmed().toLongLong(&ok);
      if (!ok) return std::nullopt;
      return v;
    }
    case TipoDato::Decimale:
    case TipoDato::Reale: {
      const auto v = leggiNumero(testo.trimmed());
      if (!v) return std::nullopt;
      return *v;
    }
    case TipoDato::Testo:
    case TipoDato::Memo:
      return testo;
    default:
      return std::nullopt;
  }
}

// `campo` = `valore` on the rows whose `chiave` is one of `codici`, a bounded number of
// parameters per statement.
void AggiornaPerCodici(MemTable& T, const QString& campo, const QString& valore,
                       const QString& chiave, const QList<qint64>& codici) {
  // With 4500 codes there are three statements, of 2000, 2000 and 500 codes, each with one more
  // parameter for the value. An empty list runs none.
  constexpr int kPerComando = 2000;
  for (qsizetype da = 0; da < codici.size(); da += kPerComando) {
    QStringList segni;
    QVariantList valori{valore};
    for (qsizetype i = da; i < codici.size() && i < da + kPerComando; ++i) {
      // The value already fills position 0, so the first code becomes :P1.
      segni << QStringLiteral(":P%1").arg(valori.size());
      valori << codici.at(i);
    }
    T.EseguiComandoLocale(QStringLiteral("UPDATE DATASET SET %1 = :P0 WHERE %2 IN (%3)")
                              .arg(campo, chiave, segni.join(u',')),
                          valori, false);
  }
}

// Text that is not an integer counts as code 0.
qint64 Codice(const VistaRighe& vista, int riga, const QString& colonna) {
  bool ok = false;
  const qint64 c = vista.valore(riga, colonna).toLongLong(&ok);
  return ok ? c : 0;
}

}  // namespace

// Any quale other than 1 means the second table.
MemTable* ServiziRighe::Righe(IDocumentoDM& DBDoc, int quale) {
  return quale == 1 ? DBDoc.TMemDett() : DBDoc.TMemDett2();
}

// Negative row numbers are left out. A table without numbered rows gives 0, the same as a first
// row numbered 0 or a failed read.
int ServiziRighe::GetPrimaRigaDocumento(IDocumentoDM& DBDoc, int quale) {
  MemTable* t = Righe(DBDoc, quale);
  if (!t) return 0;
  return InteroLocale(*t, QStringLiteral("SELECT MIN(NRIGA) AS MINRIGA FROM DATASET WHERE NRIGA >= 0"))
      .value_or(0);
}

// Values 3 and 4 both read the second table without its deleted rows, so their result can be lower
// than the one for 2.
int ServiziRighe::GetUltimaRigaDocumento(IDocumentoDM& DBDoc, int quale) {
  const bool senzaCancellate = quale == 3 || quale == 4;
  MemTable* t = Righe(DBDoc, senzaCancellate ? 2 : quale);
  if (!t) return 0;
  return InteroLocale(*t, senzaCancellate
                              ? QStringLiteral("SELECT MAX(NRIGA) AS MAXRIGA FROM DATASET WHERE "
                                               "NRIGA >= 0 AND CANCELLATO <> 'S'")
                              : QStringLiteral("SELECT MAX(NRIGA) AS MAXRIGA FROM DATASET WHERE "
                                               "NRIGA >= 0"))
      .value_or(0);
}

// Finds a free number just before nriga by halving the gap to the row before it. For 30 after 20
// it gives 30 - 10 / 2 = 25; for 21 after 20 the half is 0, no number fits, and the new row goes
// to the end at the last number plus 10.
int ServiziRighe::GetRigaDocumentoprecedenteA(IDocumentoDM& DBDoc, int nriga, int quale) {
  MemTable* t = Righe(DBDoc, quale);
  if (nriga == 0 || !t || Vuota(*t)) return 10;
  // No positive number fits before 1, so the row goes to the end.
  if (nriga == 1) return GetUltimaRigaDocumento(DBDoc, 1) + 10;
  const int ultima = GetUltimaRigaDocumento(DBDoc, quale == 1 ? 1 : 2);
  const auto p = InteroLocale(
      *t, QStringLiteral("SELECT MAX(NRIGA) AS PRECRIGA FROM DATASET WHERE NRIGA < ? AND NRIGA >= 0"),
      {nriga});
  if (!p) return ultima + 10;
  int r;
  // 0 means no earlier row, or one numbered 0; the number just below nriga is then used, so 10
  // gives 9.
  if (*p != 0)
    r = nriga - (nriga - *p) / 2;
  else
    r = nriga - 1 > 0 ? nriga - 1 : nriga;
  return r == nriga ? ultima + 10 : r;
}

// Mirrors the method above for the gap after nriga: between 20 and 30 it gives 25, after a last
// row 20 it gives 30, and between 20 and 21, where the half is 0, it falls back to the last number
// plus 10.
int ServiziRighe::GetRigaDocumentoSuccessivaA(IDocumentoDM& DBDoc, int nriga, int quale) {
  MemTable* t = Righe(DBDoc, quale);
  if (!t || Vuota(*t)) return 10;
  const int ultima = GetUltimaRigaDocumento(DBDoc, quale == 1 ? 1 : 2);
  const auto n = InteroLocale(
      *t, QStringLiteral("SELECT MIN(NRIGA) AS NEXTRIGA FROM DATASET WHERE NRIGA > ?"), {nriga});
  if (!n) return ultima + 10;
  if (*n == 0) return nriga + 10;
  const int d = (*n - nriga) / 2;
  return d != 0 ? nriga + d : ultima + 10;
}

// The dialog proposes the last number plus 10, so 30 after a last row 20; the number the user
// confirms becomes the row's NRIGA.
void ServiziRighe::InserisciSubTotaleDocumento(TDMDocumento_RK& DBDoc) {
  MemTable* t = DBDoc.TMemDett();
  if (!t || !t->Active()) return;
  QVariant risposta;
  if (dm_.DoDialogs(6, QStringLiteral("Posizione"), QVariantList{1}, QVariant(),
                    QVariantList{GetUltimaRigaDocumento(DBDoc, 1) + 10}, risposta, true) != 1)
    return;
  bool ok = false;
  const int nriga = risposta.toList().value(0).toInt(&ok);
  if (!ok) return;
  if (!t->Append()) return;
  t->SetValue(QStringLiteral("NRIGA"), nriga);
  t->SetValue(QStringLiteral("TIPORIGA"), QStringLiteral("S"));
  t->SetValue(QStringLiteral("DESCRIZIONE"), QStringLiteral("SUBTOTALE"));
  // A refused row is dropped, so no half-filled subtotal stays in edit.
  if (!t->Post()) t->Cancel();
}

// Deletion here is a mark that can be taken back: the same call turns S into N again. The rows
// stay in the table, and a CANCELLATO outside the listed marks is left alone.
void ServiziRighe::CancellaRigheDocumento(IDocumentoDM& DBDoc) {
  MemTable* t = DBDoc.TMemDett();
  if (!t || !t->Active()) return;
  // The three updates through the temporary mark 'A', as one statement.
  t->EseguiComandoLocale(
      QStringLiteral("UPDATE DATASET SET CANCELLATO = CASE CANCELLATO WHEN 'N' THEN 'S' ELSE 'N' "
                     "END WHERE SELEZIONATO = 'S' AND CANCELLATO IN ('S', 'N', 'A')"),
      {}, false);
}

// With quale 0 the three discounts are cleared without asking; 1 to 3 ask for one value and write
// it to the discount of that number. The rows are changed one at a time rather than by a
// statement, so that CalcolaPrzQta can run for each of them.
void ServiziRighe::ImpostaScontoSuRighe(TDMDocumento_RK& DBDoc, int quale) {
  MemTable* t = DBDoc.TMemDett();
  if (!t || !t->Active() || quale < 0 || quale > 3) return;
  double valore = 0;
  if (quale > 0) {
    QVariant risposta;
    if (dm_.DoDialogs(6, QStringLiteral("Assegnazione provvigione"), QVariantList{2}, QVariant(),
                      QVariantList{0}, risposta, true) != 1)
      return;
    bool ok = false;
    valore = risposta.toList().value(0).toDouble(&ok);
    // -1 is treated like a refusal and changes nothing.
    if (!ok || valore == -1) return;
  }
  const DataSet::Bookmark segno = t->GetBookmark();
  t->DisableControls();
  for (t->First(); !t->Eof(); t->Next()) {
    if (t->Value(QStringLiteral("SELEZIONATO")).toString() != QLatin1String("S")) continue;
    if (!t->Edit()) continue;
    if (quale == 0) {
      for (const char* s : {"SCONTO1", "SCONTO2", "SCONTO3"}) t->SetValue(QString::fromLatin1(s), 0);
    } else {
      t->SetValue(QStringLiteral("SCONTO%1").arg(quale), valore);
    }
    // Called before the post, while the row is in edit, so that what it sets on the row is stored
    // together with the discount.
    DBDoc.CalcolaPrzQta();
    if (!t->Post()) t->Cancel();
  }
  t->GotoBookmark(segno);
  t->EnableControls();
}

// Changes the selected rows, or the current one when none is selected. A name that is not a data
// field, or a text that does not suit its type, returns false before anything has changed.
bool ServiziRighe::ImpostaCampoSuRigheDocumento(MemTable& Dett, const QString& campo,
                                                const QString& valore) {
  if (!Dett.Active()) return false;
  const auto nome = CampoDati(Dett, campo);
  if (!nome) return false;
  const auto tipizzato = ValorePerCampo(Dett.Field(Dett.FindField(*nome)), valore);
  if (!tipizzato) return false;
  const DataSet::Bookmark segno = Dett.GetBookmark();
  const int selezionate =
      InteroLocale(Dett, QStringLiteral("SELECT COUNT(NRIGA) AS TOTRIGHE FROM DATASET WHERE "
                                        "SELEZIONATO = 'S'"))
          .value_or(0);
  bool ok;
  if (selezionate > 0) {
    ok = Dett.EseguiComandoLocale(
        QStringLiteral("UPDATE DATASET SET %1 = :P0 WHERE SELEZIONATO = 'S'").arg(*nome),
        {*tipizzato}, false);
  } else {
    if (Dett.IsEmpty()) return false;
    ok = Dett.EseguiComandoLocale(
        QStringLiteral("UPDATE DATASET SET %1 = :P0 WHERE NRIGA = :P1").arg(*nome),
        {*tipizzato, Dett.Value(QStringLiteral("NRIGA")).toInt()}, false);
  }
  Dett.GotoBookmark(segno);
  // The statement bypasses the row's post handlers; an Edit and Post without changes lets them run
  // once on the current row, after the new values are in.
  if (ok && Dett.State() == StatoDataSet::Consultazione && !Dett.IsEmpty() && Dett.Edit())
    Dett.Post();
  return ok;
}

// Updates the stored rows and leaves the local table as it is. An empty table, or no selected row
// with a stored number, counts as success.
bool ServiziRighe::ImpostaCampoSuRigheDocumentoDefinitivo(MemTable& Dett, const QString& campo,
                                                          int tipo_parametro,
                                                          const QVariant& valore,
                                                          QString* errore) {
  const auto rifiuta = [errore](const QString& testo) {
    if (errore) *errore = testo;
    return false;
  };
  if (!Dett.Active() || Dett.IsEmpty()) return true;
  QSqlDatabase db = dm_.Connessione;
  // The column name is joined into the statement, so it must be both a valid identifier and a real
  // column of DOCD.
  if (!IdentificatoreValido(campo) ||
      !CatalogoFb(db).ColonneTabella(QStringLiteral("DOCD")).contains(campo.toUpper()))
    return rifiuta(QStringLiteral("Campo non valido: ") + campo);
  QVariant tipizzato;
  // 1 is a whole number, 2 a text, 3 a decimal, 4 a date and time; a null value stays null in
  // these four cases, which clears the field.
  switch (tipo_parametro) {
    case 1:
      tipizzato = valore.isNull() ? QVariant() : QVariant(valore.toLongLong());
      break;
    case 2:
      tipizzato = valore.isNull() ? QVariant() : QVariant(valore.toString());
      break;
    case 3:
      tipizzato = valore.isNull() ? QVariant() : QVariant(valore.toDouble());
      break;
    case 4:
      tipizzato = valore.isNull() ? QVariant() : QVariant(valore.toDateTime());
      break;
    default:
      return rifiuta(QStringLiteral("Tipo di parametro non valido"));
  }
  QList<qint64> id;
  {
    QSqlQuery q(Dett.Connessione());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT PROGRESSIVO FROM DATASET WHERE SELEZIONATO = 'S'")))
      return rifiuta(QStringLiteral("Righe selezionate non leggibili"));
    // A row without a positive PROGRESSIVO is left out, as the update finds its rows by that
    // number.
    while (q.next())
      if (q.value(0).toLongLong() > 0) id << q.value(0).toLongLong();
  }
  if (id.isEmpty()) return true;
  TransazioneFb transazione(db);
  const QString sql =
      QStringLiteral("UPDATE DOCD SET %1 = ? WHERE PROGRESSIVO = ?").arg(campo.toUpper());
  QString motivo;
  // One refused row ends the method before conferma, so the earlier updates are not committed.
  for (qint64 p : id)
    if (!EseguiControllato(db, sql, {tipizzato, p}, &motivo)) return rifiuta(motivo);
  if (!transazione.conferma(&motivo)) return rifiuta(motivo);
  return true;
}

QString ServiziRighe::ScegliSchedaSconto() {
  return ScegliSchedaDaElenco(dm_.Lancia_DLL_Listini(
      QString(), QStringLiteral("GETELENCOSCHEDESCO"), QVariantList{QString()},
      dm_._Handle_Listini));
}

QString ServiziRighe::ScegliSchedaDaElenco(const QVariant& risposta) {
  // The binding's negative codes and a failed query ("errore") are no answer.
  if (risposta.typeId() != QMetaType::QString) return {};
  QStringList schede = risposta.toString().split(u';');
  // A trailing semicolon leaves an empty last piece: BASE;ORO; splits into three, of which two
  // count.
  if (!schede.isEmpty() && schede.last().isEmpty()) schede.removeLast();
  // With fewer than two there is nothing to choose and no dialog is shown: even a single card
  // gives an empty answer.
  if (schede.size() < 2) return {};
  QVariant scelta;
  if (dm_.DoDialogs(9, QStringLiteral("Scelta scheda sconto"), QVariant(schede), QVariant(schede),
                    QVariantList{0}, scelta, true) != 1)
    return {};
  bool ok = false;
  const int indice = scelta.toList().value(0).toInt(&ok);
  // value() gives an empty text for an index outside the list.
  return ok ? schede.value(indice) : QString();
}

// With quale 0 the current row is flipped; 1 selects, 2 deselects and 3 inverts. For 1 and 3 a
// filtered grid limits the work to the rows it shows, matched by code. Other values change no
// mark.
void ServiziRighe::SelezionaRighe(MemTable& T, const QString& nome_alias, int quale,
                                  const VistaRighe* Componente, const QString& colonna_sel,
                                  const QString& colonna_codice) {
  Q_UNUSED(nome_alias);
  if (!T.Active() || T.IsEmpty() || T.FindField(QStringLiteral("SELEZIONATO")) < 0) return;
  const DataSet::Bookmark segno = T.GetBookmark();
  // Remembered here because the cases below can switch the table's filter off.
  const bool filtrata = T.Filtered();
  T.DisableControls();
  const bool griglia = Componente && Componente->tipo() == VistaRighe::Tipo::Griglia;
  const bool albero = Componente && Componente->tipo() == VistaRighe::Tipo::Albero;
  const bool grigliaFiltrata = griglia && Componente->filtrata();
  // The code column's field, when it can go into a statement.
  const auto chiave = [&]() -> std::optional<QString> {
    if (!Componente) return std::nullopt;
    return CampoDati(T, Componente->campo(colonna_codice));
  };
  const QString tutte = QStringLiteral("UPDATE DATASET SET SELEZIONATO = :P0");
  switch (quale) {
    case 0:
      if (T.Edit()) {
        T.SetValue(QStringLiteral("SELEZIONATO"),
                   T.Value(QStringLiteral("SELEZIONATO")).toString() == QLatin1String("S")
                       ? QStringLiteral("N")
                       : QStringLiteral("S"));
        if (!T.Post()) T.Cancel();
      }
      break;
    case 1:
      // For a tree, selecting all changes no mark.
      if (albero) break;
      if (!grigliaFiltrata) {
        T.SetFiltered(false);
        T.EseguiComandoLocale(tutte, {QStringLiteral("S")}, false);
      } else if (const auto campo = chiave()) {
        QList<qint64> codici;
        for (int r = 0; r < Componente->righeMostrate(); ++r)
          codici << Codice(*Componente, r, colonna_codice);
        AggiornaPerCodici(T, QStringLiteral("SELEZIONATO"), QStringLiteral("S"), *campo, codici);
      }
      break;
    case 2:
      T.SetFiltered(false);
      T.EseguiComandoLocale(tutte, {QStringLiteral("N")}, false);
      break;
    case 3:
      T.SetFiltered(false);
      if (!grigliaFiltrata) {
        // The four updates through the temporary marks 'A' and 'B', as one statement.
        T.EseguiComandoLocale(
            QStringLiteral("UPDATE DATASET SET SELEZIONATO = CASE WHEN SELEZIONATO IN ('S', 'A') "
                           "THEN 'N' ELSE 'S' END WHERE SELEZIONATO IN ('S', 'N', 'A', 'B')"),
            {}, false);
      } else if (const auto campo = chiave()) {
        // Row by row the last row shown with a code decides it.
        std::map<qint64, bool> selezione;
        for (int r = 0; r < Componente->righeMostrate(); ++r) {
          const QVariant sel = Componente->valore(r, colonna_sel);
          // A row shown without a selection value is entered under code 0 as not selected.
          if (!sel.isValid() || sel.isNull()) {
            selezione[0] = false;
            continue;
          }
          // The mark is inverted here: a row shown as S gets false and so ends in the list set to
          // N.
          selezione[Codice(*Componente, r, colonna_codice)] = sel.toString() != QLatin1String("S");
        }
        QList<qint64> si, no;
        for (const auto& [codice, seleziona] : selezione) (seleziona ? si : no) << codice;
        AggiornaPerCodici(T, QStringLiteral("SELEZIONATO"), QStringLiteral("S"), *campo, si);
        AggiornaPerCodici(T, QStringLiteral("SELEZIONATO"), QStringLiteral("N"), *campo, no);
      }
      break;
    default:
      break;
  }
  if (quale >= 1 && quale <= 3) {
    // The statements changed the table behind the dataset, so it is read again before the filter
    // and the current row are put back. Case 0 goes through Edit and Post and needs none of this.
    T.Refresh();
    if (filtrata) {
      T.SetFiltered(true);
      // When the restored filter would show no row at all, it is taken off again.
      if (T.IsEmpty()) T.SetFiltered(false);
    }
    T.GotoBookmark(segno);
  }
  T.EnableControls();
}

}  // namespace orv
