/*
 * Defines the fields of four memory tables of the data module and ties events to three of them.
 * Moving through or changing the document list narrows the detail rows to the current document, a
 * registration row is completed from its causal just before it is posted, and an attachment row is
 * passed on to the store just after. The handlers keep a reference to the data module, so it must
 * outlive their use.
 */
#include "masterdata/services/TabelleMemoriaDM.h"

#include "core/datamodule/TDM_RK.h"
#include "platform/dataset/MemTable.h"

namespace orv {
namespace {

struct Campo {
  const char* nome;
  TipoDato tipo;
  int dimensione;
};

void Definisci(MemTable& t, std::initializer_list<Campo> campi) {
  // A table that already has fields is left alone, so preparing the module again does not add them
  // twice.
  if (t.FieldCount() > 0) return;
  for (const Campo& c : campi)
    t.AggiungiCampo(QLatin1String(c.nome), c.tipo, c.dimensione,
                    c.tipo == TipoDato::Decimale ? 2 : 0);
}

// Short names that keep the field lists below in columns; Intero, used less, is written out.
constexpr TipoDato S = TipoDato::Testo;
constexpr TipoDato I = TipoDato::Intero64;
constexpr TipoDato N = TipoDato::Decimale;
constexpr TipoDato R = TipoDato::Reale;
constexpr TipoDato D = TipoDato::Data;
constexpr TipoDato B = TipoDato::Blob;

// The rows of the document current in the list; none without one. The code is data: quoted.
void FiltraRighe(TDM_RK& dm) {
  MemTable& lista = *dm.TListaDocDM;
  MemTable& righe = *dm.TDettDocDM;
  // Starts from a condition no row meets, so a closed or empty list shows no details.
  QString condizione = QStringLiteral("1=0");
  if (lista.Active() && !lista.IsEmpty()) {
    QString codice = lista.Value("CODUNIVOCO").toString();
    // The code A'1 gives the condition CODUNIVOCO2 = 'A''1'; with a single quote the text would
    // end after A.
    codice.replace(QLatin1Char('\''), QStringLiteral("''"));
    condizione = QStringLiteral("CODUNIVOCO2 = '") + codice + QLatin1Char('\'');
  }
  // Several events can fire for the same document; an unchanged condition already in force is not
  // set again.
  if (condizione == righe.Filter() && righe.Filtered()) return;
  righe.SetFilter(condizione);
  righe.SetFiltered(true);
}

}  // namespace

void PreparaTabelleDM(TDM_RK& dm) {
  Definisci(*dm.TListaDocDM,
            {{"TIPO", S, 50},        {"NUMERAZIONE", S, 50}, {"DATAEMISS", D, 0},
             {"CAUSALE", S, 100},    {"IMPORTONETTO", N, 0}, {"IVA", N, 0},
             {"IMPORTOIVATO", N, 0}, {"STATO", S, 50},       {"_SELEZIONATO", S, 1},
             {"CODUNIVOCO", S, 250}, {"KEYGEST", S, 250},    {"LISTINO", S, 50},
             {"CODIFICA", S, 50},    {"RIFORDINE", S, 250},  {"DataSDI", D, 0},
             {"IDENTSDI", S, 50},    {"NOMEFILESDI", S, 250}});
  // CODUNIVOCO2 is as long as the list's CODUNIVOCO, because the filter compares the two whole; a
  // shorter field could not hold every code.
  Definisci(*dm.TDettDocDM,
            {{"CODICE", S, 50},       {"CODICE2", S, 50},       {"DESCRIZIONE", S, 250},
             {"UM", S, 5},            {"QTA", R, 0},            {"MOLT", R, 0},
             {"IMPORTO", R, 0},       {"SC1", R, 0},            {"SC2", R, 0},
             {"SC3", R, 0},           {"TOTRIGA", R, 0},        {"IVA", S, 5},
             {"CODUNIVOCO2", S, 250}, {"ID", I, 0},             {"_SELEZIONATO", S, 1},
             {"_QTASEL", R, 0},       {"NRIGA", TipoDato::Intero, 0}});
  Definisci(*dm.TMemAppoggioRighe,
            {{"PROGRESSIVO", I, 0},     {"NUMERAZIONE", S, 50},     {"DATAEMISS", D, 0},
             {"DATACREAZ", D, 0},       {"TIPODOC", S, 3},          {"TIPODOC_FLAG", S, 3},
             {"CAUSALE", S, 3},         {"FILIDESTDOC", I, 0},      {"PROTOCOLLO", I, 0},
             {"ANNO", TipoDato::Intero, 0}, {"CODIVATRASP", S, 3},  {"TRASPORTO", N, 0},
             {"ALIVATRASP", N, 0},      {"IVATRASP", N, 0},         {"PARTITARIO_DOC", S, 25},
             {"CODICE_CAUSALE", S, 25}, {"CAUSALECONTABILE", TipoDato::Intero, 0},
             {"DESCRIZIONECAUSALE", S, 250}, {"LIBRO_IVA", TipoDato::Intero, 0},
             {"LIBRO_SEGNO", S, 5}});
  Definisci(*dm.TMemDocSuDB,
            {{"ID", I, 0},             {"PROPRIETARIO", I, 0},  {"DESCRIZIONE_DOC", S, 250},
             {"NOME_ORIGINALE", S, 250}, {"ESTENSIONE", S, 5},  {"STAMPA1", S, 1},
             {"STAMPA2", S, 1},        {"STAMPA3", S, 1},       {"STAMPA4", S, 1},
             {"DATA_INSE", D, 0},      {"VER", S, 5},           {"IS_COPERTINA", S, 1},
             {"HASH_PK", S, 70},       {"HASH_FK", S, 70},      {"DOCUMENTO_NOZIP", B, 0},
             {"DOCUMENTO", B, 0},      {"NOMETABELLA", S, 31}});

  MemTable& lista = *dm.TListaDocDM;
  // Scrolling alone is not enough: a post can change the current row's code without moving, and
  // deleting the last document must bring back the condition that hides all details.
  lista.AfterScroll = [&dm](DataSet&) { FiltraRighe(dm); };
  lista.AfterOpen = [&dm](DataSet&) { FiltraRighe(dm); };
  lista.AfterPost = [&dm](DataSet&) { FiltraRighe(dm); };
  lista.AfterDelete = [&dm](DataSet&) { FiltraRighe(dm); };
  // Sets the filter at once, so details loaded before the list is opened stay hidden.
  FiltraRighe(dm);

  // A causal the accounting database lacks leaves the row's description as it was.
  dm.TMemAppoggioRighe->BeforePost = [&dm](DataSet& d) {
    // A null causal becomes 0 and is looked up like any other number.
    const int causale = d.Value("CAUSALECONTABILE").toInt();
    if (dm.GetRecordTUTTECAUSALI(causale)) {
      // The lookup leaves the record it found in this shared temporary table, so the values are
      // copied before another lookup can replace them.
      const MemTable& c = *dm.TMemLudrafinTemporanea;
      d.SetValue("DESCRIZIONECAUSALE", c.Value("DESCR"));
      d.SetValue("LIBRO_IVA", c.Value("LIBROIVA"));
      d.SetValue("LIBRO_SEGNO", c.Value("SEGNO"));
    }
    // The post goes on whether or not the causal was found.
    return true;
  };

  // The store reports its own failure; the event goes on silently.
  dm.TMemDocSuDB->AfterPost = [&dm](DataSet& d) { dm.ScriviRigaDocExt(d); };
}

}  // namespace orv
