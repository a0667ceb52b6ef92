/*
 * Gives the in-memory tables of a document their columns, from lists of name, kind and size.
 * Aggiungi turns each entry into a field of the table it receives, in list order, while groups of
 * numbered columns are added by loops that build the names. The functions keep no state, read no
 * database and put in no rows; they do not clear fields already present, so each expects a table
 * still without these columns. Other code reaches the fields by these names as plain strings, so a
 * renamed column has to be changed there too.
 */
#include "documents/datamodule/StruttureDocumento.h"

#include <initializer_list>

#include "platform/dataset/MemTable.h"

namespace orv {

namespace {

// Kinds of the fields as the document describes them.
enum Genere { Int, Id, Dat, Txt, Memo, Bcd, Flt, Look, LookNum };

// The meaning of `dimensione` depends on the kind: length for Txt and Look, number of decimals for
// Bcd. The other kinds ignore it, so their entries leave it out.
struct Campo {
  const char* nome;
  Genere genere;
  int dimensione = 0;
};

// There is no default branch: a kind added to Genere without its own case here would leave its
// fields out of the table with no error at run time.
void Aggiungi(MemTable& t, std::initializer_list<Campo> campi) {
  for (const Campo& c : campi) {
    switch (c.genere) {
      case Int:
        t.AggiungiCampo(c.nome, TipoDato::Intero);
        break;
      case Id:
        // Keys are 64-bit, in line with the toLongLong used to read them when saving and when
        // making deadlines.
        t.AggiungiCampo(c.nome, TipoDato::Intero64);
        break;
      case Dat:
        t.AggiungiCampo(c.nome, TipoDato::Data);
        break;
      case Txt:
        t.AggiungiCampo(c.nome, TipoDato::Testo, c.dimensione);
        break;
      case Memo:
        t.AggiungiCampo(c.nome, TipoDato::Memo);
        break;
      case Bcd:
        // A size of 0 means two decimals, so {"RITACC", Bcd} gets 2 and {"TOTIVATO", Bcd, 4} would
        // get 4. A decimal field with no decimals cannot be declared through this list.
        t.AggiungiCampo(c.nome, TipoDato::Decimale, 0, c.dimensione ? c.dimensione : 2);
        break;
      case Flt:
        t.AggiungiCampo(c.nome, TipoDato::Reale);
        break;
      case Look:
        // The last argument marks a lookup field. Such a field is worked out when the row is read,
        // so code running during an edit cannot count on it: the transport VAT searches TLookIVA
        // itself for that reason.
        t.AggiungiCampo(c.nome, TipoDato::Testo, c.dimensione, 0, true);
        break;
      case LookNum:
        t.AggiungiCampo(c.nome, TipoDato::Reale, 0, 0, true);
        break;
    }
  }
}

}  // namespace

// PROGRESSIVO at zero or below marks a document not yet stored, and SalvaDocumento then draws a
// new id. NUMERAZIONE is as long as CODICE because the head's post copies the whole code into it
// for the ACQ and RAC families; for the others it joins number and suffix, 12 and "/A" giving
// "12/A".
void DefinisciTesta(MemTable& t) {
  Aggiungi(
      t,
      {{"PROGRESSIVO", Id},  {"CODICE", Txt, 50},      {"TIPODOC", Txt, 3},    {"NUMERO", Int},
       {"SUFFISSO", Txt, 5}, {"NUMERAZIONE", Txt, 50}, {"DATACREAZ", Dat},     {"DATAEMISS", Dat},
       {"FILIDESTDOC", Id},  {"FILIDESTMERCE", Id},    {"PAG", Txt, 3},        {"BANCA", Txt, 27},
       {"RESA", Txt, 3},     {"CONS", Txt, 3},         {"IMBA", Txt, 3},       {"TRASP", Txt, 3},
       {"CAUSALE", Txt, 3},  {"ASPBENI", Txt, 3},      {"CORR", Id},           {"NCOLLI", Txt, 15},
       {"PESO", Txt, 15},    {"DATARITIRO", Txt, 15},  {"ORARITIRO", Txt, 15}, {"NOTE", Memo},
       {"ALLEGATI", Memo},   {"SEGUEF", Txt, 15},      {"CREASCAD", Txt, 1},   {"TIPOSCAD", Txt, 1},
       {"MOVMAG", Txt, 7},   {"REGPN", Txt, 1}});
  // Four VAT slots, numbered from 1. The same limit is written into the loops of
  // TMemTestaBeforePost and GeneraScadenze, so a fifth slot would have to be added there as well.
  for (int i = 1; i <= 4; ++i) {
    const QString n = QString::number(i);
    t.AggiungiCampo("CODIVA" + n, TipoDato::Testo, 3);
    t.AggiungiCampo("DESCIVA" + n, TipoDato::Testo, 100);
    t.AggiungiCampo("ALIVA" + n, TipoDato::Decimale, 0, 2);
    t.AggiungiCampo("IMPO" + n, TipoDato::Decimale, 0, 2);
    t.AggiungiCampo("IVA" + n, TipoDato::Decimale, 0, 2);
    t.AggiungiCampo("TOTALE" + n, TipoDato::Reale);
  }
  // The withholding fields form a chain: with TOTIMPONIBILE 1000 and IMPOPERCRIT 50,
  // CALCRITENUTASUIMPORTO becomes 500, and a PERCENTRITENUTA of 20 then gives a RITACC of 100.
  // With IMPOPERCRIT at zero the middle value is left as it stands.
  Aggiungi(t, {{"TRASPORTO", Bcd},
               {"CODIVATRASP", Txt, 3},
               {"ALIVATRASP", Bcd},
               {"IVATRASP", Bcd},
               {"TOTTRASPORTO", Bcd, 4},
               {"SPESEDOC", Bcd},
               {"SPESEBOLLI", Bcd},
               {"RITACC", Bcd},
               {"DESCRIZIONERITENUTA", Txt, 100},
               {"PERCENTRITENUTA", Bcd},
               {"CALCRITENUTASUIMPORTO", Bcd},
               {"IMPOPERCRIT", Flt},
               {"TOTIMPONIBILE", Bcd},
               {"TOTIVA", Bcd},
               {"TOTALEALORDORITENUTA", Bcd},
               {"TOTALEANETTORITENUTA", Bcd},
               {"TOTALEIVATO", Bcd, 4}});
  // Two sets of name and address with the same columns. Deadlines copy the set ending in 1,
  // joining its postcode, town and province as "20100 Milano (MI)".
  for (const char* n : {"1", "2"}) {
    const QString k = QString::fromLatin1(n);
    t.AggiungiCampo("RAGSOC" + k, TipoDato::Testo, 100);
    t.AggiungiCampo("INDIRIZZO" + k, TipoDato::Testo, 100);
    t.AggiungiCampo("CITTA" + k, TipoDato::Testo, 100);
    t.AggiungiCampo("CAP" + k, TipoDato::Testo, 5);
    t.AggiungiCampo("PROV" + k, TipoDato::Testo, 5);
    t.AggiungiCampo("NAZIONE" + k, TipoDato::Testo, 25);
    t.AggiungiCampo("PIVA" + k, TipoDato::Testo, 25);
    t.AggiungiCampo("CFISC" + k, TipoDato::Testo, 25);
  }
  // COMPETENZA is the year the rows receive on saving, with the year of DATAEMISS in its place
  // when it is null. FORZAIVA has the length of CODIVATRASP, which it overwrites. _MODIFICATO is
  // text and not a flag because empty is a third state: the head's post reads it as the first
  // post. TOTPROVVIGIONE is a real number with no fixed decimals, hence the comparison to the cent
  // in GeneraScadenze.
  Aggiungi(t, {{"CONTO", Txt, 25},
               {"CONTROPARTITA", Txt, 25},
               {"CONTO_DESCR", Txt, 100},
               {"CONTROPARTITA_DESCR", Txt, 100},
               {"AGE", Id},
               {"RAGSOCAGENTE", Txt, 100},
               {"PROVVBASE", Bcd},
               {"SOSPIVA", Txt, 1},
               {"COMMESSA", Txt, 250},
               {"LIQUIDATORE", Id},
               {"RAGSOCLIQ", Txt, 100},
               {"GRUPPO", Txt, 25},
               {"TIPODOC_FLAG", Txt, 3},
               {"ANNO", Int},
               {"COMPETENZA", Int},
               {"MESE", Txt, 5},
               {"TRIMESTRE", Txt, 15},
               {"LISTINO", Txt, 3},
               {"FORZAIVA", Txt, 3},
               {"PROTOCOLLO", Txt, 25},
               {"BANCA_INTERNA", Txt, 27},
               {"MAGAZZINO_DEST", Txt, 3},
               {"ID_CLI", Txt, 25},
               {"ID_CLI2", Txt, 25},
               {"FEL_SERIALE", Id},
               {"FEL_PROGRINVIO", Id},
               {"FEL_ULTSTATO", Txt, 25},
               {"FEL_DATAULTSTATO", Dat},
               {"FEL_RESET_STATO", Txt, 100},
               {"RIFSCHEDASCONTO", Txt, 50},
               {"TOTPROVVIGIONE", Flt},
               {"TOTPROVVIGIONELIQUIDATA", Flt},
               {"DOCDESTINAZIONE", Id},
               {"LIQUIDATA", Txt, 15},
               {"_MODIFICATO", Txt, 1},
               {"_TOTRICAVI", Flt},
               {"_TOTCOSTI", Flt},
               {"_MARGINE_PERC", Flt}});
  // Several names differ from a column above only by the underscore and hold something else:
  // IVATRASP is the VAT amount on transport, while _IVATRASP is a lookup text of three characters.
  // _DESCRTIPODOC supplies the opening words of each deadline's description.
  Aggiungi(t, {{"_Causale", Look, 50},
               {"LookMovMagCausale", Look, 7},
               {"LookSegueFCausale", Look, 1},
               {"LookContropartitaCausale", Look, 25},
               {"_ProvvBase", LookNum},
               {"_Pagamento", Look, 100},
               {"_EMRIBA", Look, 1},
               {"_Consegna", Look, 50},
               {"_RESA", Look, 50},
               {"_Imballi", Look, 50},
               {"_ModalitaTrasporto", Look, 50},
               {"_Aspetto", Look, 50},
               {"_CORRIERE", Look, 100},
               {"_INDIRIZZOCORRIERE", Look, 100},
               {"_CAPCORRIERE", Look, 5},
               {"_CITTACORRIERE", Look, 100},
               {"_PROVCORRIERE", Look, 5},
               {"_BANCHECLI", Look, 70},
               {"_BANCHEINT", Look, 27},
               {"_DESCRBANCAINTERNA", Look, 70},
               {"_IBAN_INTERNO", Look, 27},
               {"_IVAFORZATA", Look, 3},
               {"_IVATRASP", Look, 3},
               {"_ALIVATRASP", LookNum},
               {"_DESCRTIPODOC", Look, 25},
               {"_MOVMAG_TIPODOC", Look, 7},
               {"_LOOK_TIPOSUCOMMESSA", Look, 25},
               {"_LOOK_CODICEPA", Look, 5},
               {"_COMMESSA", Look, 250}});
}

// Both rows tables come from this one list, so a column added here reaches both unless it is tied
// to `seconda`.
void DefinisciRighe(MemTable& t, bool seconda) {
  // On saving, RIFTESTA, ANNO and LTIPODOC are overwritten in every row with the head's values. A
  // PROGRESSIVO that is null or 0 marks a row still without a key: with 3 as the highest rowid
  // among such rows and the generator brought to 103, the keys are 100 plus the rowid, so 101 to
  // 103. PREZZO is a real number and can carry more decimals than the two of QTA and TOTPARZ.
  Aggiungi(t, {{"PROGRESSIVO", Id},
               {"RIFTESTA", Id},
               {"RIGAPADRE", Int},
               {"NRIGA", Int},
               {"TIPORIGA", Txt, 1},
               {"ARTICOLO", Id},
               {"DESCRIZIONE", Memo},
               {"QTA", Bcd},
               {"UM", Txt, 5},
               {"PREZZO", Flt},
               {"SCONTO1", Bcd},
               {"SCONTO2", Bcd},
               {"SCONTO3", Bcd},
               {"PREZZONETTO", Flt},
               {"TOTPARZ", Bcd},
               {"CODIVAART", Txt, 3},
               {"DATACONSEGNA", Dat},
               {"QTAEVASA", Bcd},
               {"COSTONETTOUNIT", Flt},
               {"TOTCOSTO", Bcd},
               {"CALCOLALO", Txt, 1},
               {"STAMPALO", Txt, 1},
               {"NASCONDIPREZZI", Txt, 1},
               {"PRZFISSO", Txt, 1},
               {"RICALCOLAPADRE", Txt, 1},
               {"MOVMAG", Txt, 7},
               {"PROVENIENZA", Id},
               {"ODC", Txt, 1},
               {"OAF", Txt, 1},
               {"CONTABILITA", Txt, 25},
               {"CONTABILITA_DESCR", Txt, 100},
               {"AGE", Id},
               {"PROVV", Bcd},
               {"IMPORTOPROVV", Flt},
               {"MAG", Txt, 3},
               {"ANNO", Int},
               {"LTIPODOC", Txt, 3},
               {"FIXEVASA", Txt, 1},
               {"LOTTO", Memo},
               {"NSERIE", Memo},
               {"SELEZIONATO", Txt, 1},
               {"CODCOMPOSTO", Txt, 100},
               {"CANCELLATO", Txt, 1},
               {"FORZATA", Txt, 1},
               {"CODLIS", Txt, 100},
               {"PESO", Int},
               {"NOTA", Txt, 50},
               {"RIFLISTINO", Txt, 50},
               {"RIFSCHEDASCONTO", Txt, 50},
               {"RIFSCHEDASCONTO2", Id},
               {"_MARGINE", Flt},
               {"_MARGINEEURO", Flt},
               {"_SCONTI", Txt, 25},
               {"_IDXDESCR", Txt, 100},
               {"_RIFSK", Txt, 250}});
  // Added in the middle, it moves every later field of the second table one place on. Rows passed
  // between the two tables must therefore be matched by name and not by position.
  if (seconda) Aggiungi(t, {{"_PREZZOLORDO_STR", Txt, 30}});
  Aggiungi(t, {{"_QTAOAF", Flt},
               {"_QTAODC", Flt},
               {"_DISP", Flt},
               {"_GIAC", Flt},
               {"_AGENTE", Look, 100},
               {"_IVA", Look, 3},
               {"_IVAPERC", LookNum},
               {"_IVANATURA", Look, 5},
               {"_DESCRALTERNATIVA", Look, 100},
               {"_CODBREVE", Look, 50},
               {"_GIACENZAARTICOLO", LookNum},
               {"_CODALTERNATIVO", Look, 50},
               {"_LOTTOMIN", LookNum}});
  if (!seconda) Aggiungi(t, {{"_CODALTSUSTAMPA", Look, 1}});
}

// Tied to the head through RIFTESTA in the same way as the rows, with keys taken from a generator
// of its own at saving.
void DefinisciFPA(MemTable& t) {
  Aggiungi(t, {{"PROGRESSIVO", Id},
               {"SEZIONE", Txt, 25},
               {"RIFTESTA", Id},
               {"RIFTOLINEA", Int},
               {"IDDOCUMENTO", Txt, 25},
               {"DATADOC", Dat},
               {"NUMITEM", Txt, 25},
               {"CONVENZIONE", Txt, 100},
               {"CUP", Txt, 25},
               {"CIG", Txt, 25},
               {"FASELAVORO", Int},
               {"NR_DDT", Txt, 25},
               {"DATA_DDT", Dat},
               {"RIFTOLINEA_DDT", Int},
               {"CANCELLATO", Txt, 1}});
}

// Both codes are as long as COMMESSA in the head, so a full value fits.
void DefinisciCommesse(MemTable& t) { Aggiungi(t, {{"Codice1", Txt, 250}, {"Codice2", Txt, 250}}); }

void DefinisciSezioni(MemTable& t) { Aggiungi(t, {{"Sezione", Txt, 100}}); }

void DefinisciContropartita(MemTable& t) { Aggiungi(t, {{"CODICECONTO", Txt, 100}}); }

}  // namespace orv
