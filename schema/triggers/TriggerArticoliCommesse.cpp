// Triggers of the item tree, items, alternatives, bills of materials, price-list links and
// jobs: derived codes, defaults and counters that the database keeps itself. Counters are
// recounted from the rows, never incremented.
#include "schema/Tracciato.h"

namespace orv {

// ALBEROARTICOLI_BI rebuilds a node from its parent, which must already exist: otherwise level and
// codes become null. Root 7 gets CODICESTR '7' and its child 12 gets '7.12' at level 1, while
// CODICECOMPLETO joins the CODICESTR2 texts. When that path changes, ALBEROARTICOLI_AU0 updates
// the children mainly to fire their own BEFORE trigger, which reads the parent again and
// overwrites the CODICESTRPARENT2 just written. Renaming 'A' to 'B' thus turns child 'A.X' into
// 'B.X', level by level, and each level carries its items' GRUPPOMERC along. The cascade stops
// where a path stays the same.
const QList<IstruzioneSQL>& TriggerDaAlberoArticoliADocAperti() {
  // In ARTICOLI_BI the order of steps matters. Nulls become zero first, because the comparisons
  // that follow fail on null. Then costs fall through: COSTOLORDO 10 with the rest at zero gives
  // COSTONETTO 10, COSTONETTISSIMO 10 and 10 in each PV still at zero; values already set stay.
  // CODART falls back on PROGRESSIVO, so the key is drawn before CODCOMPOSTO is joined. Unknown
  // families and categories are inserted in the tree with ID 0, which makes the tree trigger draw
  // a key; the family is then looked up again to give the category its parent. A category without
  // a family creates no node.
  static const QList<IstruzioneSQL> istruzioni = {
      // The " (code)" suffix of a family or category node is added once: the trigger also runs
      // on every update of the node. The description is shortened when the suffix would not fit.
      IstruzioneSQL::daTesto(R"SQL(CREATE OR ALTER TRIGGER ALBEROARTICOLI_BI FOR ALBEROARTICOLI
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
as
declare variable P_LIVELLO integer;
declare variable P_CODICESTR varchar(100);
declare variable P_CODICESTR2 varchar(100);
declare variable P_CODICECOMPLETO varchar(250);
declare variable SUFFISSO varchar(110);
begin
  if (new.ID is null or new.ID = 0) then new.ID = gen_id(GEN_ALBEROARTICOLI_ID, 1);
  if (new.IMMAGINE is null) then new.IMMAGINE = -1;
  if (new.TIPO_FAMART is null or new.TIPO_FAMART not in ('N', 'S')) then new.TIPO_FAMART = 'N';
  if (new.CODICESTR2 is null) then new.CODICESTR2 = '';
  if (new.CODICESTRPARENT2 is null) then new.CODICESTRPARENT2 = '';
  if (new.CODICECOMPLETO is null) then new.CODICECOMPLETO = '';
  if (new.PARENTID is null) then new.PARENTID = 0;
  if (new.PARENTID = 0) then
  begin
    new.LIVELLO = 0;
    if (new.CODICESTR2 = '') then new.CODICESTR2 = new.DESCRIZIONE;
    new.CODICESTRPARENT = '';
    new.CODICESTRPARENT2 = '';
    new.CODICECOMPLETO = new.CODICESTR2;
  end
  else
  begin
    P_LIVELLO = null;
    P_CODICESTR = null;
    P_CODICESTR2 = null;
    P_CODICECOMPLETO = null;
    select LIVELLO, CODICESTR, CODICESTR2, CODICECOMPLETO from ALBEROARTICOLI
      where ID = new.PARENTID
      into :P_LIVELLO, :P_CODICESTR, :P_CODICESTR2, :P_CODICECOMPLETO;
    if (new.CODICESTR2 = '') then new.CODICESTR2 = new.DESCRIZIONE;
    new.LIVELLO = P_LIVELLO + 1;
    new.CODICESTRPARENT = P_CODICESTR;
    new.CODICESTRPARENT2 = P_CODICESTR2;
    new.CODICECOMPLETO = P_CODICECOMPLETO || '.' || new.CODICESTR2;
  end
  if (new.LIVELLO = 0) then
    new.CODICESTR = new.ID;
  else
    new.CODICESTR = new.CODICESTRPARENT || '.' || new.ID;
  if (new.TIPO_FAMART = 'S' and new.CODICESTR2 <> new.DESCRIZIONE) then
  begin
    SUFFISSO = ' (' || new.CODICESTR2 || ')';
    if (right(new.DESCRIZIONE, char_length(SUFFISSO)) is distinct from SUFFISSO) then
      new.DESCRIZIONE = left(new.DESCRIZIONE, maxvalue(100 - char_length(SUFFISSO), 0)) || SUFFISSO;
  end
end)SQL"),
      // An empty previous code matches every item without a group: nothing to carry then.
      IstruzioneSQL::daTesto(R"SQL(CREATE OR ALTER TRIGGER ALBEROARTICOLI_AU0 FOR ALBEROARTICOLI
ACTIVE AFTER UPDATE POSITION 0
as
begin
  if (new.CODICECOMPLETO is distinct from old.CODICECOMPLETO) then
  begin
    update ALBEROARTICOLI set CODICESTRPARENT2 = new.CODICECOMPLETO where PARENTID = new.ID;
    if (coalesce(old.CODICECOMPLETO, '') <> '') then
      update ARTICOLI set GRUPPOMERC = new.CODICECOMPLETO
        where GRUPPOMERC = old.CODICECOMPLETO;
  end
end)SQL"),
      // Complements belong to the first item of a pair, on insert and on delete alike.
      IstruzioneSQL::daTesto(R"SQL(CREATE OR ALTER TRIGGER ART_ALT_COMPL_AI0 FOR ART_ALT_COMPL
ACTIVE BEFORE INSERT POSITION 0
as
declare variable ALT1 integer;
declare variable ALT2 integer;
declare variable COMPL1 integer;
begin
  select count(*) from ART_ALT_COMPL
    where TIPO = 'A' and (ART1 = new.ART1 or ART2 = new.ART1)
      and not (ART1 = new.ART1 and ART2 = new.ART2)
    into :ALT1;
  select count(*) from ART_ALT_COMPL
    where TIPO = 'A' and (ART1 = new.ART2 or ART2 = new.ART2)
      and not (ART1 = new.ART1 and ART2 = new.ART2)
    into :ALT2;
  select count(*) from ART_ALT_COMPL
    where TIPO = 'C' and ART1 = new.ART1
      and not (ART1 = new.ART1 and ART2 = new.ART2)
    into :COMPL1;
  if (new.TIPO = 'A') then
  begin
    ALT1 = ALT1 + 1;
    ALT2 = ALT2 + 1;
  end
  if (new.TIPO = 'C') then COMPL1 = COMPL1 + 1;
  update ARTICOLI set NALTERNATIVI = :ALT1, NCOMPLETAMENTO = :COMPL1
    where PROGRESSIVO = new.ART1;
  update ARTICOLI set NALTERNATIVI = :ALT2 where PROGRESSIVO = new.ART2;
end)SQL"),
      IstruzioneSQL::daTesto(R"SQL(CREATE OR ALTER TRIGGER ART_ALT_COMPL_BD0 FOR ART_ALT_COMPL
ACTIVE BEFORE DELETE POSITION 0
as
declare variable ALT1 integer;
declare variable ALT2 integer;
declare variable COMPL1 integer;
declare variable COMPL2 integer;
begin
  select count(*) from ART_ALT_COMPL
    where TIPO = 'A' and (ART1 = old.ART1 or ART2 = old.ART1)
      and not (ART1 = old.ART1 and ART2 = old.ART2)
    into :ALT1;
  select count(*) from ART_ALT_COMPL
    where TIPO = 'A' and (ART1 = old.ART2 or ART2 = old.ART2)
      and not (ART1 = old.ART1 and ART2 = old.ART2)
    into :ALT2;
  select count(*) from ART_ALT_COMPL
    where TIPO = 'C' and ART1 = old.ART1
      and not (ART1 = old.ART1 and ART2 = old.ART2)
    into :COMPL1;
  select count(*) from ART_ALT_COMPL
    where TIPO = 'C' and ART1 = old.ART2
      and not (ART1 = old.ART1 and ART2 = old.ART2)
    into :COMPL2;
  update ARTICOLI set NALTERNATIVI = :ALT1, NCOMPLETAMENTO = :COMPL1
    where PROGRESSIVO = old.ART1;
  update ARTICOLI set NALTERNATIVI = :ALT2, NCOMPLETAMENTO = :COMPL2
    where PROGRESSIVO = old.ART2;
end)SQL"),
      IstruzioneSQL::daTesto(R"SQL(CREATE OR ALTER TRIGGER ARTICOLI_BI FOR ARTICOLI
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
as
declare variable FAMIGLIA bigint;
declare variable CATEGORIA bigint;
begin
  if (new.PROGRESSIVO is null or new.PROGRESSIVO = 0) then
    new.PROGRESSIVO = gen_id(GEN_ARTICOLI_ID, 1);
  if (new.CODFORNITORE is null) then new.CODFORNITORE = '';
  if (new.FAMART is null) then new.FAMART = '';
  if (new.CATART is null) then new.CATART = '';
  if (new.CODART is null) then new.CODART = new.PROGRESSIVO;
  new.CODCOMPOSTO = new.FAMART || '.' || new.CATART || '.' || new.CODART;
  if (new.DESCR3 is null) then
    new.DESCR3 = cast(substring(new.DESCRIZIONE from 1 for 100) as varchar(100));
  if (new.SCMIN is null) then new.SCMIN = 0;
  if (new.GIAC is null) then new.GIAC = 0;
  if (new.QTAODC is null) then new.QTAODC = 0;
  if (new.QTAOAF is null) then new.QTAOAF = 0;
  if (new.COSTOLORDO is null) then new.COSTOLORDO = 0;
  if (new.SCONTOF1 is null) then new.SCONTOF1 = 0;
  if (new.SCONTOF2 is null) then new.SCONTOF2 = 0;
  if (new.SCONTOF3 is null) then new.SCONTOF3 = 0;
  if (new.SCONTOF4 is null) then new.SCONTOF4 = 0;
  if (new.SCONTOF5 is null) then new.SCONTOF5 = 0;
  if (new.COSTONETTO is null) then new.COSTONETTO = 0;
  if (new.SCONTOE1 is null) then new.SCONTOE1 = 0;
  if (new.SCONTOE2 is null) then new.SCONTOE2 = 0;
  if (new.SCONTOE3 is null) then new.SCONTOE3 = 0;
  if (new.SCONTOE4 is null) then new.SCONTOE4 = 0;
  if (new.SCONTOE5 is null) then new.SCONTOE5 = 0;
  if (new.COSTONETTISSIMO is null) then new.COSTONETTISSIMO = 0;
  if (new.RICARICO1 is null) then new.RICARICO1 = 0;
  if (new.RICARICO2 is null) then new.RICARICO2 = 0;
  if (new.RICARICO3 is null) then new.RICARICO3 = 0;
  if (new.RICARICO4 is null) then new.RICARICO4 = 0;
  if (new.RICARICO5 is null) then new.RICARICO5 = 0;
  if (new.RICARICO6 is null) then new.RICARICO6 = 0;
  if (new.RICARICO7 is null) then new.RICARICO7 = 0;
  if (new.RICARICO8 is null) then new.RICARICO8 = 0;
  if (new.RICMIN is null) then new.RICMIN = 0;
  if (new.PV1 is null) then new.PV1 = 0;
  if (new.PV2 is null) then new.PV2 = 0;
  if (new.PV3 is null) then new.PV3 = 0;
  if (new.PV4 is null) then new.PV4 = 0;
  if (new.PV5 is null) then new.PV5 = 0;
  if (new.PV6 is null) then new.PV6 = 0;
  if (new.PV7 is null) then new.PV7 = 0;
  if (new.PV8 is null) then new.PV8 = 0;
  if (new.LOTTOMIN is null) then new.LOTTOMIN = 0;
  if (new.NDISTINTA is null) then new.NDISTINTA = 0;
  if (new.NCONNESSIONI is null) then new.NCONNESSIONI = 0;
  if (new.NALTERNATIVI is null) then new.NALTERNATIVI = 0;
  if (new.NCOMPLETAMENTO is null) then new.NCOMPLETAMENTO = 0;
  if (new.PRZQTA is null or new.PRZQTA = 0) then new.PRZQTA = 1;
  if (new.GGRIORD is null) then new.GGRIORD = 1;
  if (new.GRUPPOMERC is null) then new.GRUPPOMERC = '';
  if (new.DATAULTPREZZO is null) then new.DATAULTPREZZO = current_date;

  if (new.COSTOLORDO > 0 and new.COSTONETTO = 0) then new.COSTONETTO = new.COSTOLORDO;
  if (new.COSTONETTO > 0 and new.COSTONETTISSIMO = 0) then new.COSTONETTISSIMO = new.COSTONETTO;
  if (new.COSTONETTISSIMO > 0) then
  begin
    if (new.PV1 = 0) then new.PV1 = new.COSTONETTISSIMO;
    if (new.PV2 = 0) then new.PV2 = new.COSTONETTISSIMO;
    if (new.PV3 = 0) then new.PV3 = new.COSTONETTISSIMO;
    if (new.PV4 = 0) then new.PV4 = new.COSTONETTISSIMO;
    if (new.PV5 = 0) then new.PV5 = new.COSTONETTISSIMO;
    if (new.PV6 = 0) then new.PV6 = new.COSTONETTISSIMO;
    if (new.PV7 = 0) then new.PV7 = new.COSTONETTISSIMO;
    if (new.PV8 = 0) then new.PV8 = new.COSTONETTISSIMO;
  end

  if (new.INVENT is null or new.INVENT not in ('S', 'N')) then new.INVENT = 'S';
  if (new.AGGDALISTINO is null or new.AGGDALISTINO not in ('S', 'N')) then new.AGGDALISTINO = 'N';
  if (new.AGG_COSTI_CON_DOC is null or new.AGG_COSTI_CON_DOC not in ('S', 'N')) then
    new.AGG_COSTI_CON_DOC = 'N';
  if (new.AGG_PREZZI_CON_DOC is null or new.AGG_PREZZI_CON_DOC not in ('S', 'N')) then
    new.AGG_PREZZI_CON_DOC = 'N';
  if (new.CODALTSUSTAMPA is null or new.CODALTSUSTAMPA not in ('S', 'N')) then
    new.CODALTSUSTAMPA = 'N';
  if (new.GESTITO is null or new.GESTITO not in ('S', 'N')) then new.GESTITO = 'S';

  FAMIGLIA = null;
  CATEGORIA = null;
  if (new.FAMART <> '') then
    select ID from ALBEROARTICOLI
      where PARENTID = 0 and TIPO_FAMART = 'S' and CODICESTR2 = new.FAMART
      into :FAMIGLIA;
  if (new.CATART <> '' and FAMIGLIA is not null) then
    select ID from ALBEROARTICOLI
      where PARENTID = :FAMIGLIA and TIPO_FAMART = 'S' and CODICESTR2 = new.CATART
      into :CATEGORIA;
  if (FAMIGLIA is null and new.FAMART <> '') then
    insert into ALBEROARTICOLI (ID, PARENTID, CODICESTR2, DESCRIZIONE, TIPO_FAMART)
      values (0, 0, new.FAMART, new.FAMART, 'S');
  if (CATEGORIA is null and new.CATART <> '') then
  begin
    FAMIGLIA = null;
    select ID from ALBEROARTICOLI
      where PARENTID = 0 and TIPO_FAMART = 'S' and CODICESTR2 = new.FAMART and CODICESTR2 <> ''
      into :FAMIGLIA;
    if (FAMIGLIA is not null) then
      insert into ALBEROARTICOLI (ID, PARENTID, CODICESTR2, DESCRIZIONE, TIPO_FAMART)
        values (0, :FAMIGLIA, new.CATART, new.CATART, 'S');
  end
end)SQL"),
      IstruzioneSQL::daTesto(R"SQL(CREATE OR ALTER TRIGGER CANTIERI_BI FOR CANTIERI
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
as
declare variable P_LIVELLO integer;
declare variable P_CODICECOMPLETO varchar(250);
declare variable P_CODICECOMPLETO2 varchar(250);
begin
  if (new.ID is null or new.ID = 0) then new.ID = gen_id(GEN_CANTIERI_ID, 1);
  if (new.DATACHIU is null or new.DATACHIU <= date '2000-01-01') then
    new.DATACHIU = date '2000-01-01';
  if (new.PARENTID is null) then new.PARENTID = 0;
  if (new.CODICESTR is null or new.CODICESTR = '') then new.CODICESTR = new.ID;
  if (new.PARENTID = 0) then
  begin
    new.LIVELLO = 0;
    new.CODICESTRPARENT = '';
    new.CODICECOMPLETO2 = new.ID;
  end
  else
  begin
    P_LIVELLO = null;
    P_CODICECOMPLETO = null;
    P_CODICECOMPLETO2 = null;
    select LIVELLO, CODICECOMPLETO, CODICECOMPLETO2 from CANTIERI where ID = new.PARENTID
      into :P_LIVELLO, :P_CODICECOMPLETO, :P_CODICECOMPLETO2;
    new.LIVELLO = P_LIVELLO + 1;
    new.CODICESTRPARENT = P_CODICECOMPLETO;
    new.CODICECOMPLETO2 = P_CODICECOMPLETO2 || '.' || new.ID;
  end
  if (coalesce(new.CODICESTRPARENT, '') <> '') then
    new.CODICECOMPLETO = new.CODICESTRPARENT || '.' || new.CODICESTR;
  else
    new.CODICECOMPLETO = new.CODICESTR;
end)SQL"),
      IstruzioneSQL::daTesto(R"SQL(CREATE OR ALTER TRIGGER CANTIERI_AU0 FOR CANTIERI
ACTIVE AFTER UPDATE POSITION 0
as
begin
  if (new.CODICECOMPLETO is distinct from old.CODICECOMPLETO) then
    update CANTIERI set CODICESTRPARENT = new.CODICECOMPLETO where PARENTID = new.ID;
end)SQL"),
      IstruzioneSQL::daTesto(R"SQL(CREATE OR ALTER TRIGGER CANTIERI_DOCS_BIU0 FOR CANTIERI_DOCS
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
as
begin
  if (new.FATTURAZIONE is null) then new.FATTURAZIONE = 0;
  if (new.BOLLETTAZIONE is null) then new.BOLLETTAZIONE = 0;
  if (new.LAVORO is null) then new.LAVORO = 0;
  if (new.ACQUISTO is null) then new.ACQUISTO = 0;
  if (new.PREVENTIVAZIONE is null) then new.PREVENTIVAZIONE = 0;
  if (new.ALTRO is null) then new.ALTRO = 0;
end)SQL"),
      // A link moved to another item is recounted on both items.
      IstruzioneSQL::daTesto(R"SQL(CREATE OR ALTER TRIGGER CONNESSIONI_AIUD0 FOR CONNESSIONI
ACTIVE AFTER INSERT OR UPDATE POSITION 0
as
begin
  update ARTICOLI
    set NCONNESSIONI = (select count(*) from CONNESSIONI where PROGRESSIVOART = new.PROGRESSIVOART)
    where PROGRESSIVO = new.PROGRESSIVOART;
  if (updating and old.PROGRESSIVOART is distinct from new.PROGRESSIVOART) then
    update ARTICOLI
      set NCONNESSIONI = (select count(*) from CONNESSIONI where PROGRESSIVOART = old.PROGRESSIVOART)
      where PROGRESSIVO = old.PROGRESSIVOART;
end)SQL"),
      IstruzioneSQL::daTesto(R"SQL(CREATE OR ALTER TRIGGER CONNESSIONI_BD0 FOR CONNESSIONI
ACTIVE BEFORE DELETE POSITION 0
as
begin
  update ARTICOLI
    set NCONNESSIONI = (select count(*) from CONNESSIONI
                        where PROGRESSIVOART = old.PROGRESSIVOART and ID <> old.ID)
    where PROGRESSIVO = old.PROGRESSIVOART;
end)SQL"),
      IstruzioneSQL::daTesto(R"SQL(CREATE OR ALTER TRIGGER DISTART_BI0 FOR DISTART
ACTIVE BEFORE INSERT POSITION 0
as
begin
  update ARTICOLI
    set NDISTINTA = (select count(*) from DISTART
                     where ART1 = new.ART1 and ART2 is distinct from new.ART2) + 1
    where PROGRESSIVO = new.ART1;
  if (new.UM is null or new.UM = '') then
    select trim(UM) from ARTICOLI where PROGRESSIVO = new.ART2 into new.UM;
end)SQL"),
      IstruzioneSQL::daTesto(R"SQL(CREATE OR ALTER TRIGGER DISTART_BD0 FOR DISTART
ACTIVE BEFORE DELETE POSITION 0
as
begin
  update ARTICOLI
    set NDISTINTA = (select count(*) from DISTART
                     where ART1 = old.ART1 and ART2 is distinct from old.ART2)
    where PROGRESSIVO = old.ART1;
end)SQL"),
  };
  // The counters depend on when a trigger fires. Before an insert the new row is not stored yet,
  // so DISTART_BI0 counts the other components and adds one: three present give 4. Before a delete
  // the row is still there and must be left out, as CONNESSIONI_BD0 does by ID; after an insert or
  // update CONNESSIONI_AIUD0 can count plainly. Alternatives count for both items of a pair. Each
  // recount updates ARTICOLI and so runs ARTICOLI_BI too. CANTIERI_AU0 passes a changed path to
  // child jobs, whose BEFORE trigger rebuilds theirs: under '10', code '3' becomes '10.3'.
  return istruzioni;
}

}  // namespace orv
