// Triggers of the document rows, heads and special conditions. The row triggers keep stock,
// fulfilled quantities, order states and open order quantities from the rows themselves;
// bulk mode (USER_TRANSACTION 'bulkload' = '1') skips that work until the transaction ends.
#include "schema/Tracciato.h"

namespace orv {

// DOCD_AIUD0 first brings old and new owners to comparable values, zero or empty for an insert. A
// 'carico' row moved from item 5 to item 8 recounts 5 with its old year and store, then 8; one
// turned from 'carico' to 'nessuno' on the same item is recounted once. Types other than ODC and
// OAF are looked up in TIPODOCEM: 'ORDINE' with 'C' counts as ODC, with 'F' as OAF. CATEGORIA and
// IMPEGNO are cleared before each lookup, because a select that finds no row leaves them
// unchanged. TIPO is dropped for a row without item after the order state is set, so inserting
// such a row still refreshes the state.
const QList<IstruzioneSQL>& TriggerDocumenti() {
  // An update that moves a row to another item, source row or document type recomputes the
  // previous owner as well as the new one. The stock is recounted in full, and only for a row
  // that moves goods (before or after the write) and whose item, year, movement or quantity
  // changed: quotes, orders and rewrites of the same row cost no recount of the item's whole
  // history, and what a recount stores is the same.
  static const QList<IstruzioneSQL> istruzioni = {
      IstruzioneSQL::daTesto(R"SQL(CREATE OR ALTER TRIGGER DOCD_AD0 FOR DOCD
ACTIVE AFTER DELETE POSITION 0
as
declare variable TIPO varchar(3);
declare variable CATEGORIA varchar(25);
declare variable IMPEGNO varchar(1);
begin
  if (coalesce(old.ARTICOLO, 0) = 0) then exit;
  if (old.MOVMAG in ('carico', 'scarico')) then
    execute procedure CALCOLA_GIACENZA(old.ARTICOLO, coalesce(old.ANNO, 0), coalesce(old.MAG, ''));
  if (coalesce(old.PROVENIENZA, 0) <> 0) then
    execute procedure AGGIO_QTAEVASA(old.ARTICOLO, old.PROVENIENZA);
  TIPO = null;
  if (old.LTIPODOC in ('ODC', 'OAF')) then
    TIPO = old.LTIPODOC;
  else
  begin
    CATEGORIA = null;
    IMPEGNO = null;
    select trim(TIPOSUCOMMESSA), trim(DISIMPEGNA) from TIPODOCEM where CODICE = old.LTIPODOC
      into :CATEGORIA, :IMPEGNO;
    if (CATEGORIA = 'ORDINE' and IMPEGNO = 'C') then TIPO = 'ODC';
    if (CATEGORIA = 'ORDINE' and IMPEGNO = 'F') then TIPO = 'OAF';
  end
  if (TIPO is not null) then
    execute procedure CALCOLA_ODC_OAF(old.ARTICOLO, :TIPO, :TIPO);
end)SQL"),
      IstruzioneSQL::daTesto(R"SQL(CREATE OR ALTER TRIGGER DOCD_AIUD0 FOR DOCD
ACTIVE AFTER INSERT OR UPDATE POSITION 0
as
declare variable OLD_ANNO integer;
declare variable OLD_ART bigint;
declare variable OLD_MAG varchar(5);
declare variable OLD_PROV bigint;
declare variable NEW_ART bigint;
declare variable TIPO varchar(3);
declare variable OLD_TIPO varchar(3);
declare variable CATEGORIA varchar(25);
declare variable IMPEGNO varchar(1);
declare variable STATO varchar(15);
declare variable OLD_MUOVE smallint;
declare variable NEW_MUOVE smallint;
begin
  if (rdb$get_context('USER_TRANSACTION', 'bulkload') = '1') then exit;
  OLD_ANNO = 0;
  OLD_ART = 0;
  OLD_MAG = '';
  OLD_PROV = 0;
  OLD_TIPO = null;
  OLD_MUOVE = 0;
  if (updating) then
  begin
    OLD_ANNO = coalesce(old.ANNO, 0);
    OLD_ART = coalesce(old.ARTICOLO, 0);
    OLD_MAG = coalesce(trim(old.MAG), '');
    OLD_PROV = coalesce(old.PROVENIENZA, 0);
    if (old.MOVMAG in ('carico', 'scarico')) then OLD_MUOVE = 1;
  end
  NEW_ART = coalesce(new.ARTICOLO, 0);
  NEW_MUOVE = iif(new.MOVMAG in ('carico', 'scarico'), 1, 0);
  if (updating and OLD_ART = 0 and NEW_ART = 0) then exit;

  if (not updating or OLD_ART <> NEW_ART or OLD_ANNO <> coalesce(new.ANNO, 0)
      or old.MOVMAG is distinct from new.MOVMAG or old.QTA is distinct from new.QTA) then
  begin
    if (OLD_MUOVE = 1 and OLD_ART <> 0
        and (OLD_ART <> NEW_ART
             or (OLD_ANNO <> 0 and OLD_ANNO is distinct from new.ANNO)
             or (OLD_MAG <> '' and OLD_MAG is distinct from trim(new.MAG)))) then
      execute procedure CALCOLA_GIACENZA(:OLD_ART, :OLD_ANNO, :OLD_MAG);
    if (NEW_MUOVE = 1 or (OLD_MUOVE = 1 and OLD_ART = NEW_ART)) then
      execute procedure CALCOLA_GIACENZA(:NEW_ART, coalesce(new.ANNO, 0), coalesce(new.MAG, ''));
  end

  if (coalesce(new.PROVENIENZA, 0) <> 0) then
    execute procedure AGGIO_QTAEVASA(:NEW_ART, new.PROVENIENZA);
  if (OLD_PROV <> 0 and OLD_PROV is distinct from new.PROVENIENZA) then
    execute procedure AGGIO_QTAEVASA(:OLD_ART, :OLD_PROV);

  TIPO = null;
  if (new.LTIPODOC in ('ODC', 'OAF')) then
    TIPO = new.LTIPODOC;
  else
  begin
    CATEGORIA = null;
    IMPEGNO = null;
    select trim(TIPOSUCOMMESSA), trim(DISIMPEGNA) from TIPODOCEM where CODICE = new.LTIPODOC
      into :CATEGORIA, :IMPEGNO;
    if (CATEGORIA = 'ORDINE' and IMPEGNO = 'C') then TIPO = 'ODC';
    if (CATEGORIA = 'ORDINE' and IMPEGNO = 'F') then TIPO = 'OAF';
  end
  if (TIPO is not null) then
    execute procedure SET_STATO_ORDINE2(new.RIFTESTA) returning_values :STATO;

  if (updating and OLD_ART <> 0) then
  begin
    if (old.LTIPODOC is not distinct from new.LTIPODOC) then
      OLD_TIPO = TIPO;
    else if (old.LTIPODOC in ('ODC', 'OAF')) then
      OLD_TIPO = old.LTIPODOC;
    else
    begin
      CATEGORIA = null;
      IMPEGNO = null;
      select trim(TIPOSUCOMMESSA), trim(DISIMPEGNA) from TIPODOCEM where CODICE = old.LTIPODOC
        into :CATEGORIA, :IMPEGNO;
      if (CATEGORIA = 'ORDINE' and IMPEGNO = 'C') then OLD_TIPO = 'ODC';
      if (CATEGORIA = 'ORDINE' and IMPEGNO = 'F') then OLD_TIPO = 'OAF';
    end
    if (OLD_TIPO is not null and (OLD_ART <> NEW_ART or OLD_TIPO is distinct from TIPO)) then
      execute procedure CALCOLA_ODC_OAF(:OLD_ART, :OLD_TIPO, :OLD_TIPO);
  end

  if (NEW_ART = 0) then TIPO = null;
  if (TIPO is not null) then
    execute procedure CALCOLA_ODC_OAF(:NEW_ART, :TIPO, :TIPO);
end)SQL"),
      IstruzioneSQL::daTesto(R"SQL(CREATE OR ALTER TRIGGER DOCD_BI FOR DOCD
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
as
begin
  if (new.PROGRESSIVO is null or new.PROGRESSIVO = 0) then
    new.PROGRESSIVO = gen_id(GEN_DOCD_ID, 1);
  if (rdb$get_context('USER_TRANSACTION', 'bulkload') = '1') then exit;
  if (new.MAG is null or new.MAG = '') then new.MAG = 'PRI';
  if (new.TIPORIGA is null or new.TIPORIGA = '') then new.TIPORIGA = 'G';
  if (new.MOVMAG is null or new.MOVMAG = '') then new.MOVMAG = 'nessuno';
  if (new.ARTICOLO is null) then new.ARTICOLO = 0;
  if (new.RIGAPADRE is null) then new.RIGAPADRE = 0;
  if (new.QTA is null) then new.QTA = 0;
  if (new.QTAEVASA is null) then new.QTAEVASA = 0;
  if (new.AGE is null) then new.AGE = 0;
  if (new.PROVV is null) then new.PROVV = 0;
  if (new.IMPORTOPROVV is null) then new.IMPORTOPROVV = 0;
  if (new.PREZZO is null) then new.PREZZO = 0;
  if (new.SCONTO1 is null) then new.SCONTO1 = 0;
  if (new.SCONTO2 is null) then new.SCONTO2 = 0;
  if (new.SCONTO3 is null) then new.SCONTO3 = 0;
  if (new.PREZZONETTO is null) then new.PREZZONETTO = 0;
  if (new.TOTPARZ is null) then new.TOTPARZ = 0;
  if (new.COSTONETTOUNIT is null) then new.COSTONETTOUNIT = 0;
  if (new.TOTCOSTO is null) then new.TOTCOSTO = 0;
  if (new.NOTA is null) then new.NOTA = '';
  new.RICALCOLAPADRE = iif(new.RIGAPADRE > 0 and new.CALCOLALO = 'S', 'S', 'N');
  -- the commission to the cent, halves away from zero
  new.IMPORTOPROVV = round(new.TOTPARZ * new.PROVV, 0) / 100;
end)SQL"),
      IstruzioneSQL::daTesto(R"SQL(CREATE OR ALTER TRIGGER DOCT_BIU0 FOR DOCT
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
as
declare variable DATA_RIF date;
declare variable A integer;
declare variable M integer;
declare variable G integer;
begin
  if (new.TOTPROVVIGIONE is null) then new.TOTPROVVIGIONE = 0;
  if (new.TOTPROVVIGIONELIQUIDATA is null) then new.TOTPROVVIGIONELIQUIDATA = 0;
  if (rdb$get_context('USER_TRANSACTION', 'bulkload') = '1') then exit;
  -- a change of order state touches nothing else
  if (updating and new.SEGUEF in ('41', '42', '43') and new.SEGUEF <> old.SEGUEF) then exit;
  new.ANNO = null;
  new.MESE = null;
  new.TRIMESTRE = null;
  if (new.SUFFISSO is null) then new.SUFFISSO = '';
  if (new.NUMERAZIONE is null) then new.NUMERAZIONE = '';
  if (new.CODICE is null) then new.CODICE = '';
  A = null;
  M = null;
  G = null;
  if (new.TIPODOC_FLAG in ('ACQ', 'RAC')) then
  begin
    new.NUMERAZIONE = new.CODICE;
    DATA_RIF = new.DATACREAZ;
  end
  else
  begin
    new.NUMERAZIONE = new.NUMERO || new.SUFFISSO;
    DATA_RIF = new.DATAEMISS;
  end
  if (DATA_RIF is not null) then
    execute procedure PROC_DECODEDATE(:DATA_RIF) returning_values :A, :M, :G;
  if (A is not null) then
  begin
    new.ANNO = A;
    new.MESE = lpad(M, 2, '0');
    if (M <= 3) then new.TRIMESTRE = '01_PRIMO';
    else if (M <= 6) then new.TRIMESTRE = '02_SECONDO';
    else if (M <= 9) then new.TRIMESTRE = '03_TERZO';
    else new.TRIMESTRE = '04_QUARTO';
    if (updating and new.ANNO is distinct from old.ANNO) then
      update DOCD set ANNO = new.ANNO
        where RIFTESTA = new.PROGRESSIVO and ANNO is distinct from new.ANNO;
  end
  if (updating and coalesce(old.COMMESSA, '') <> '' and new.COMMESSA <> old.COMMESSA
      and coalesce(old.ANNO, 0) <> 0 and coalesce(old.MESE, '') not in ('', '0', '00')) then
    execute procedure CALCOLACANTIERIDOCS(old.COMMESSA);
  if (coalesce(new.COMMESSA, '') <> '' and coalesce(new.ANNO, 0) <> 0
      and coalesce(new.MESE, '') not in ('', '0', '00')) then
    execute procedure CALCOLACANTIERIDOCS(new.COMMESSA);
end)SQL"),
      // Both the previous and the new subject are recounted.
      IstruzioneSQL::daTesto(R"SQL(CREATE OR ALTER TRIGGER FORZAVOCI_AUD0 FOR FORZAVOCI
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0
as
begin
  if (not inserting and coalesce(old.CLIFOR, 0) > 0) then
    update SOGGETTI set CONDIZIONI = (select count(*) from FORZAVOCI where CLIFOR = old.CLIFOR)
      where PROGRESSIVO = old.CLIFOR;
  if (not deleting and coalesce(new.CLIFOR, 0) > 0) then
  begin
    if (inserting or new.CLIFOR is distinct from old.CLIFOR) then
      update SOGGETTI set CONDIZIONI = (select count(*) from FORZAVOCI where CLIFOR = new.CLIFOR)
        where PROGRESSIVO = new.CLIFOR;
  end
end)SQL"),
  };
  // DOCD_BI clears nulls before computing the commission, which would otherwise be null, and
  // replaces any IMPORTOPROVV supplied: 200 at 5 gives 10. DOCT_BIU0 dates ACQ and RAC documents
  // by DATACREAZ and the others by DATAEMISS; a date in March gives MESE '03' and '01_PRIMO', and
  // without a date the three period fields stay null. A changed year is written to the rows that
  // differ, which fires DOCD_AIUD0 and recounts stock for both years where goods move.
  // FORZAVOCI_AUD0 runs after the write, so its counts include the change; an update keeping
  // CLIFOR is counted once, through the old value.
  return istruzioni;
}

}  // namespace orv
