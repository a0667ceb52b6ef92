// Plants, contracts, visits, planner and the item-code conversion table.
// Fields in creation order: positional inserts elsewhere rely on it.
#include "schema/Tracciato.h"

namespace orv {

// Each entry holds a table name, its fields and the objects built on it. The flag true marks each
// primary key column, but in SETTORI_OGGETTI it also marks ICONA, ORDINE, ICONA2 and TAGMENU,
// which lie outside the key SETTORE,OGGETTO; so the flag cannot be used to work out the key, which
// is the one given by the ChiavePrimaria object. A key of several columns is one string with
// commas and no spaces, and its names must match fields of the same entry: renaming a field means
// changing the object lines below it too.
const QList<Tabella>& TabelleManutenzioni() {
  // Tables keyed by a single CHIAVE_INT column also list a Generatore for that column, with an
  // empty object name. LIVELLIURGENZA, ESITI_INTE, SETTORI_OGGETTI, CONTRATTI_IMPIANTI and
  // PLANNERMANUT have none, because their keys are texts or pairs that the writer of the row must
  // supply. Column order matters in SCADMANUT_IDX_GENERATE: the database searches a composite
  // index from its first column, so a condition on ID_CONTRATTO and ID_CAPOIMPIANTO can use it,
  // while one on ID_OPERAZIONE alone cannot. In CONTRATTI_IMPIANTI the key likewise serves a
  // search by contract, not one by plant alone.
  static const QList<Tabella> tabelle = {
      {"CONTRATTI",
       {
           {"PROGRESSIVO", "CHIAVE_INT", true},
           {"STATO", "STR_25"},
           {"SETTORE", "STR_50"},
           {"CODICE", "STR_50"},
           {"LIVELLO", "STR_50"},
           {"DATA_INIZIO", "DATA_STD"},
           {"DATA_FINE", "DATA_STD"},
           {"GIORNICOMPORTO", "INTERO_STD"},
           {"GG_PREAVVISO_RINNOVO", "INTERO_STD"},
           {"IMPORTO", "NUMERI_15_2"},
           {"MAGGIORAZIONE", "NUMERI_15_2"},
           {"PAG", "CHIAVE_STR3"},
           {"ORE_CONTRATTO", "NUMERI_15_2"},
           {"ORE_USUFRUITE", "NUMERI_15_2"},
           {"INCLUSA_MAN", "SI_NO"},
           {"IMPORTO_ORE_BASE", "NUMERI_15_2"},
           {"IMPORTO_ORE_EXTRA", "NUMERI_15_2"},
           {"INCLUSE_PARTI", "SI_NO"},
           {"INCLUSE_CHIAM", "SI_NO"},
           {"NCHIAM_INCLUSE", "INTERO_STD"},
           {"NCHIAM_USUFRUITE", "INTERO_STD"},
           {"IMPORTO_CHIAM_BASE", "NUMERI_15_2"},
           {"IMPORTO_CHIAM_EXTRA", "NUMERI_15_2"},
           {"DESCRIZIONE", "STR_100"},
           {"DESCRIZIONE2", "STR_INF"},
           {"CLIENTE", "CHIAVE_INT"},
           {"INDIRIZZO", "CHIAVE_INT"},
           {"TIPORINNOVO", "STR_25"},
           {"FREQUENZA_FATT", "STR_50"},
           {"ULT_FATT", "DATA_STD"},
           {"PROXFATT", "DATA_STD"},
       },
       {
           {OggettoTabella::ChiavePrimaria, "PK_CONTRATTI", "PROGRESSIVO", ""},
           {OggettoTabella::Generatore, "", "PROGRESSIVO", ""},
       }},
      {"IMPIANTI",
       {
           {"ID", "CHIAVE_INT", true},
           {"PARENTID", "CHIAVE_INT"},
           {"CAPOFILAID", "CHIAVE_INT"},
           {"LIVELLO", "INTERO_STD"},
           {"TIPOLOGIA", "STR_50"},
           {"SETTORE", "STR_50"},
           {"MATRICOLA", "STR_50"},
           {"CODICESTR", "STR_250"},
           {"CODICESTRPARENT", "STR_250"},
           {"BARCODE", "BARCODE13"},
           {"DESCRIZIONE", "STR_250"},
           {"NOTE", "STR_INF"},
           {"CODICECOMPLETO", "STR_250"},
           {"CODICECOMPLETO2", "STR_250"},
           {"CLIENTE", "CHIAVE_INT"},
           {"INDIRIZZO", "CHIAVE_INT"},
           {"FREQUENZA", "STR_50"},
           {"CODICETIPO", "CHIAVE_INT"},
           {"CLONEDI", "CHIAVE_INT"},
           {"VISIBILE", "SI_NO"},
           {"UM", "STR_5"},
           {"QTA", "NUMERI_15_2"},
           {"DATAULT", "DATA_STD"},
           {"RIF_SCADMANUT", "CHIAVE_INT"},
           {"DURATA", "NUMERI_15_5"},
       },
       {
           // A head plant's tree and a contract's visit sources are read by it.
           {OggettoTabella::IndiceSeManca, "IMPIANTI_IDX_CAPOFILAID", "CAPOFILAID", ""},
           // A customer's plants (tree, contracts, visits) are read by it.
           {OggettoTabella::IndiceSeManca, "IMPIANTI_IDX_CLIENTE", "CLIENTE", ""},
           {OggettoTabella::ChiavePrimaria, "PK_IMPIANTI", "ID", ""},
           {OggettoTabella::Generatore, "", "ID", ""},
       }},
      {"CARATT_IMPIANTO",
       {
           {"ID", "CHIAVE_INT", true},
           {"ID_IMP_APP", "CHIAVE_INT"},
           {"ORDINAMENTO", "INTERO_STD"},
           {"DESCRIZIONE", "STR_100"},
           {"MIS_RANGE_NULLA", "STR_5"},
           {"UM", "STR_5"},
           {"VALOREDA", "NUMERI_15_5"},
           {"VALOREA", "NUMERI_15_5"},
           {"VALORESTR", "STR_100"},
       },
       {
           {OggettoTabella::ChiavePrimaria, "PK_CARATT_IMPIANTO", "ID", ""},
           {OggettoTabella::Generatore, "", "ID", ""},
       }},
      {"OPERAZIONI_IMPIANTI",
       {
           {"PROGRESSIVO", "CHIAVE_INT", true},
           {"ID_IA", "CHIAVE_INT"},
           {"ID_CAPOFILA_IA", "CHIAVE_INT"},
           {"DESCRIZIONE", "STR_100"},
           {"DESCRIZIONE2", "STR_INF"},
           {"FREQUENZA", "STR_50"},
           {"DURATA", "NUMERI_15_5"},
           {"ORDINAMENTO", "INTERO_STD"},
           {"IMPORTO", "NUMERI_15_2"},
           {"DATAULT", "DATA_STD"},
           {"ORD_STRAORD", "STR_50"},
           {"RIF_SCADMANUT", "CHIAVE_INT"},
           {"CHIAVE_IA", "STR_250"},
       },
       {
           {OggettoTabella::Indice, "OI_IDX_CHIAVE_IA", "CHIAVE_IA", "OI"},
           {OggettoTabella::IndiceSeManca, "OI_IDX_ID_IA", "ID_IA", ""},
           {OggettoTabella::ChiavePrimaria, "PK_OPERAZIONI_IMPIANTI", "PROGRESSIVO", ""},
           {OggettoTabella::Generatore, "", "PROGRESSIVO", ""},
       }},
      {"FREQUENZE",
       {
           {"ID", "CHIAVE_INT", true},
           {"TIPO", "INTERO_STD"},
           {"ORDINAMENTO", "INTERO_STD"},
           {"FREQUENZASTR", "STR_50"},
           {"UNAVOLTAOGNI", "INTERO_STD"},
           {"PERIODO", "STR_5"},
           {"DESCRIZIONE_FREQ", "STR_100"},
           {"VALORE", "INTERO_STD"},
       },
       {
           {OggettoTabella::ChiavePrimaria, "PK_FREQUENZE", "ID", ""},
           {OggettoTabella::Generatore, "", "ID", ""},
       }},
      {"LIVELLIURGENZA",
       {
           {"CODICE", "STR_15", true},
           {"DESCRIZIONE", "STR_100"},
           {"GIORNI", "INTERO_STD"},
           {"ARTICOLO", "CHIAVE_INT"},
       },
       {
           {OggettoTabella::ChiavePrimaria, "PK_LIVELLIURGENZA", "CODICE", ""},
       }},
      {"ESITI_INTE",
       {
           {"CODICE", "STR_15", true},
           {"DESCRIZIONE", "STR_100"},
           {"CONCLUSO", "FLAG_CHAR"},
       },
       {
           {OggettoTabella::ChiavePrimaria, "PK_ESITI_INTE", "CODICE", ""},
       }},
      {"SETTORI_OGGETTI",
       {
           {"SETTORE", "STR_50", true},
           {"OGGETTO", "STR_50", true},
           {"ICONA", "INTERO_STD", true},
           {"ORDINE", "INTERO_STD", true},
           {"ICONA2", "INTERO_STD", true},
           {"TAGMENU", "INTERO_STD", true},
       },
       {
           {OggettoTabella::ChiavePrimaria, "PK_SETTORI_OGGETTI", "SETTORE,OGGETTO", ""},
       }},
      {"CONTRATTI_IMPIANTI",
       {
           {"ID_CONTRATTO", "CHIAVE_INT", true},
           {"ID_IMPIANTO", "CHIAVE_INT", true},
       },
       {
           {OggettoTabella::ChiavePrimaria, "PK_CONTRATTI_IMPIANTI", "ID_CONTRATTO,ID_IMPIANTO", ""},
       }},
      {"SCADMANUT",
       {
           {"ID", "CHIAVE_INT", true},
           {"ID_CONTRATTO", "CHIAVE_INT"},
           {"ID_IMPIANTO", "CHIAVE_INT"},
           {"ID_CAPOIMPIANTO", "CHIAVE_INT"},
           {"ID_OPERAZIONE", "CHIAVE_INT"},
           {"ID_CLIENTE", "CHIAVE_INT"},
           {"ID_INDIRIZZO", "CHIAVE_INT"},
           {"ID_INCARICO", "STR_50"},
           {"DATA_TICKET", "DATA_STD"},
           {"COD_TICKET", "STR_50"},
           {"DATA_PREVISTA", "DATA_STD"},
           {"DATA_MAX", "DATA_STD"},
           {"DURATA_PREV", "NUMERI_15_5"},
           {"URGENZA", "STR_15"},
           {"STATO", "STR_15"},
           {"CATEG_SCAD", "STR_15"},
           {"CATEGDESCR_SCAD", "STR_100"},
           {"DESCRIZIONE", "STR_100"},
           {"NOTE", "STR_INF"},
           {"PERIODO", "INTERO_STD"},
           {"PERIODO_ANNO", "INTERO_STD"},
       },
       {
           // Generation reads a source's rows by this key, once per run.
           {OggettoTabella::IndiceSeManca, "SCADMANUT_IDX_GENERATE",
            "ID_CONTRATTO,ID_CAPOIMPIANTO,ID_IMPIANTO,ID_OPERAZIONE,CATEG_SCAD", ""},
           {OggettoTabella::IndiceSeManca, "SCADMANUT_IDX_INCARICO", "ID_INCARICO", ""},
           {OggettoTabella::ChiavePrimaria, "PK_SCADMANUT", "ID", ""},
           {OggettoTabella::Generatore, "", "ID", ""},
       }},
      {"PLANNERMANUT",
       {
           {"DBKEY", "STR_50", true},
           {"STARTTIME", "DATA_TIME_STD"},
           {"ENDTIME", "DATA_TIME_STD"},
           {"DATA_MAX", "DATA_STD"},
           {"ID_RISORSA", "CHIAVE_INT"},
           {"NOTE_LOCAL", "STR_INF"},
           {"NOTE_SM", "STR_INF"},
           {"NOTE_ESITO", "STR_INF"},
           {"COD_ESITO", "STR_15"},
           {"ICONA_URGENTE", "INTERO_STD"},
           {"ICONA_ESITO", "INTERO_STD"},
           {"ICONA_TICKET", "INTERO_STD"},
           {"ICONA_ID_LINK", "STR_50"},
       },
       {
           {OggettoTabella::ChiavePrimaria, "PK_PLANNERMANUT", "DBKEY", ""},
       }},
      {"NOTERIMANDO",
       {
           {"ID", "CHIAVE_INT", true},
           {"ID_CONTRATTO", "CHIAVE_INT"},
           {"ID_IMPIANTO", "CHIAVE_INT"},
           {"ID_CAPOIMPIANTO", "CHIAVE_INT"},
           {"ID_CLIENTE", "CHIAVE_INT"},
           {"ID_INDIRIZZO", "CHIAVE_INT"},
           {"NOTA", "STR_INF"},
           {"NEWSCADMANUT", "CHIAVE_INT"},
       },
       {
           {OggettoTabella::ChiavePrimaria, "PK_NOTERIMANDO", "ID", ""},
           {OggettoTabella::Generatore, "", "ID", ""},
       }},
      {"RISORSE",
       {
           {"ID", "CHIAVE_INT", true},
           {"ID_ARTICOLO", "CHIAVE_INT"},
           {"CODICE", "STR_50"},
           {"PWD", "STR_50"},
           {"DESCRIZIONE", "STR_50"},
           {"PARAMETRI", "STR_INF"},
           {"GESTITA", "SI_NO"},
       },
       {
           {OggettoTabella::ChiavePrimaria, "PK_RISORSE", "ID", ""},
           {OggettoTabella::Generatore, "", "ID", ""},
       }},
      {"TABCONVERSIONI",
       {
           {"ID", "CHIAVE_INT", true},
           {"DALISTINO", "STR_50"},
           {"DASIGLA", "STR_5"},
           {"ALISTINO", "STR_50"},
           {"ASIGLA", "STR_25"},
           {"DACODICE", "STR_50"},
           {"ACODICE", "STR_50"},
           {"CERCASUDESCR", "SI_NO"},
           {"DASIGLADENOM", "STR_50"},
           {"ASIGLADENOM", "STR_50"},
       },
       {
           {OggettoTabella::ChiavePrimaria, "PK_TABCONVERSIONI", "ID", ""},
           {OggettoTabella::Generatore, "", "ID", ""},
       }},
  };
  // The reference points to the one static list, so it stays valid between calls and a caller that
  // wants to change the definitions has to work on its own copy.
  return tabelle;
}

}  // namespace orv

namespace orv {

// A list kept by hand, not derived from TabelleManutenzioni(), and the two differ on purpose of
// neither being a subset: ten of these thirteen names are defined there, while IMPIANTI_DOC,
// OPERAZIONI_DOC and STORICO_CONTRATTI are not. In the other direction PLANNERMANUT, NOTERIMANDO,
// RISORSE and TABCONVERSIONI are defined there but left out here. A table added to one list
// therefore does not enter the other. A name added here also adds a procedure name to
// ProcedureManutenzioniDaRicreare().
const QStringList& TabelleManutenzioniDaRicreare() {
  // Spelling and case count: each name is pasted unchanged into a procedure name by the function
  // below, so a slip here gives a wrong table name and a wrong procedure name together.
  static const QStringList tabelle = {
      "CONTRATTI",        "IMPIANTI",          "CARATT_IMPIANTO", "IMPIANTI_DOC",
      "OPERAZIONI_IMPIANTI", "OPERAZIONI_DOC", "FREQUENZE",       "LIVELLIURGENZA",
      "ESITI_INTE",       "SETTORI_OGGETTI",   "CONTRATTI_IMPIANTI", "STORICO_CONTRATTI",
      "SCADMANUT"};
  // Callers share this list by const reference; the function below walks it without copying it.
  return tabelle;
}

// By exact name only: a match on a table name inside a procedure name would also take
// procedures of unrelated tables (SCADMANUT inside a deadline procedure, for one).
const QStringList& ProcedureManutenzioniDaRicreare() {
  // The lambda runs once, on the first call, and its result becomes the static list. It calls
  // TabelleManutenzioniDaRicreare(), which builds its own static list first if nobody has asked
  // for it yet, so the two functions can be called in either order. That function must not call
  // back into this one: entering a static's initialisation again while it is still running is
  // undefined behaviour.
  static const QStringList procedure = [] {
    // Filled locally and handed over whole, so the static list can stay const and no caller sees
    // it half built.
    QStringList p;
    // One name per listed table: CONTRATTI gives SP_GEN_CONTRATTI_ID and SCADMANUT gives
    // SP_GEN_SCADMANUT_ID. The name is made for tables without a Generatore entry too, such as
    // LIVELLIURGENZA, so its presence in this list does not prove that the database holds such a
    // procedure.
    for (const QString& t : TabelleManutenzioniDaRicreare()) p << "SP_GEN_" + t + "_ID";
    // These two do not follow the SP_GEN_ pattern and cannot be derived from a table name. Another
    // procedure of that kind has to be added here by hand, with its full exact name.
    p << "CLONA_IMPIANTO" << "ELIMINA_IMPIANTO";
    // With thirteen tables the result has fifteen names: the derived ones in table order, then the
    // two fixed ones.
    return p;
  }();
  // The list is fixed after the first call, since the table names it derives from are constant as
  // well.
  return procedure;
}

}  // namespace orv
