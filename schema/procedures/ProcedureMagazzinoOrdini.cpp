// Stock on hand, fulfilled quantities, quantities open on orders and order state: recomputed
// from the document rows by the row triggers, in the transaction that changed the row.
#include "schema/procedures/Procedure.h"

namespace orv {

// CALCOLA_GIACENZA calls CALCOLA_GIACENZA2, which calls GET_LAST_CONSOLIDATO; the list keeps each
// callee before its caller. Without a consolidated year the start is year 0 with zero totals. Rows
// of FLAG_SYS ACQ move the loads and all others, including those with no type, move the unloads;
// the opposite movement is subtracted on the same side. With nothing consolidated, ACQ loads of
// 10, an ACQ unload of 2 and a sale unload of 3 give 8 - 3, so GIAC is 5. A null or zero item or
// year leaves GIAC unchanged.
const QList<IstruzioneSQL>& ProcedureMagazzinoOrdini() {
  // Keys are BIGINT throughout (the placeholders of the first step have the same parameters).
  static const QList<IstruzioneSQL> istruzioni = {
      // The source row's own item decides which derived rows count: a derived row of another
      // item must not become the source's fulfilled quantity. The rows are found by their
      // source alone (ARTICOLO + 0 keeps the item's index out): by item, a row without one
      // would walk every row without one.
      IstruzioneSQL::daTesto(R"SQL(create or alter procedure AGGIO_QTAEVASA (
  INP_ARTICOLO CHIAVE_INT,
  INP_RIGA CHIAVE_INT)
as
declare variable ART_RIGA bigint;
declare variable EVASA numeric(15,2);
begin
  ART_RIGA = null;
  select ARTICOLO from DOCD where PROGRESSIVO = :INP_RIGA into :ART_RIGA;
  if (ART_RIGA is null) then exit;
  select coalesce(sum(QTA), 0) from DOCD
    where PROVENIENZA = :INP_RIGA and QTA > 0 and ARTICOLO + 0 = :ART_RIGA
    into :EVASA;
  update DOCD set QTAEVASA = :EVASA where PROGRESSIVO = :INP_RIGA;
end)SQL"),
      IstruzioneSQL::daTesto(R"SQL(create or alter procedure GET_LAST_CONSOLIDATO (
  INPUT_ANNO INTERO_STD,
  INPUT_ARTICOLO CHIAVE_INT)
returns (
  RES_ANNO INTERO_STD,
  RES_ARTICOLO CHIAVE_INT,
  RES_TOTCAR NUMERI_15_2,
  RES_TOTSCAR NUMERI_15_2,
  RES_TOTVAL_CAR NUMERI_15_2,
  RES_TOTVAL_SCAR NUMERI_15_2,
  RES_RIMANENZA NUMERI_15_2,
  RES_VALORE NUMERI_15_2)
as
declare variable ANNO_CONS integer;
begin
  RES_ANNO = null;
  RES_ARTICOLO = null;
  RES_TOTCAR = null;
  RES_TOTSCAR = null;
  RES_TOTVAL_CAR = null;
  RES_TOTVAL_SCAR = null;
  RES_RIMANENZA = null;
  RES_VALORE = null;
  ANNO_CONS = null;
  select max(ANNO) from INV_CONSOLIDATO where ANNO <= :INPUT_ANNO into :ANNO_CONS;
  ANNO_CONS = coalesce(ANNO_CONS, 0);
  select ANNO, ARTICOLO, TOT_QTA_CAR, TOT_QTA_SCAR, TOT_VAL_CAR, TOT_VAL_SCAR,
         RIMANENZA, VAL_RIMANENZA
    from INV_CONSOLIDATO
    where ANNO = :ANNO_CONS and ARTICOLO = :INPUT_ARTICOLO
    into :RES_ANNO, :RES_ARTICOLO, :RES_TOTCAR, :RES_TOTSCAR, :RES_TOTVAL_CAR,
         :RES_TOTVAL_SCAR, :RES_RIMANENZA, :RES_VALORE;
  if (RES_ANNO is null) then RES_ANNO = ANNO_CONS;
  if (RES_ARTICOLO is null or RES_ARTICOLO = 0) then RES_ARTICOLO = INPUT_ARTICOLO;
  RES_TOTCAR = coalesce(RES_TOTCAR, 0);
  RES_TOTSCAR = coalesce(RES_TOTSCAR, 0);
  RES_TOTVAL_CAR = coalesce(RES_TOTVAL_CAR, 0);
  RES_TOTVAL_SCAR = coalesce(RES_TOTVAL_SCAR, 0);
  RES_RIMANENZA = coalesce(RES_RIMANENZA, 0);
  RES_VALORE = coalesce(RES_VALORE, 0);
  suspend;
end)SQL"),
      IstruzioneSQL::daTesto(R"SQL(create or alter procedure CALCOLA_GIACENZA2 (
  INPUT_ANNO INTERO_STD,
  INPUT_ARTICOLO CHIAVE_INT)
returns (
  RES_TOTCAR NUMERI_15_2,
  RES_TOTSCAR NUMERI_15_2,
  RES_TOTVAL_CAR NUMERI_15_2,
  RES_TOTVAL_SCAR NUMERI_15_2)
as
declare variable ANNO_INIZIO integer;
declare variable ART bigint;
declare variable RIMANENZA numeric(15,2);
declare variable VAL_RIMANENZA numeric(15,2);
declare variable MOVIMENTO varchar(7);
declare variable GRUPPO varchar(3);
declare variable QTA numeric(18,2);
declare variable VALORE numeric(18,2);
begin
  execute procedure GET_LAST_CONSOLIDATO(:INPUT_ANNO, :INPUT_ARTICOLO)
    returning_values :ANNO_INIZIO, :ART, :RES_TOTCAR, :RES_TOTSCAR, :RES_TOTVAL_CAR,
                     :RES_TOTVAL_SCAR, :RIMANENZA, :VAL_RIMANENZA;
  ANNO_INIZIO = coalesce(ANNO_INIZIO, 0);
  RES_TOTCAR = coalesce(RES_TOTCAR, 0);
  RES_TOTSCAR = coalesce(RES_TOTSCAR, 0);
  RES_TOTVAL_CAR = coalesce(RES_TOTVAL_CAR, 0);
  RES_TOTVAL_SCAR = coalesce(RES_TOTVAL_SCAR, 0);
  for select trim(D.MOVMAG), trim(T.FLAG_SYS), coalesce(sum(D.QTA), 0), coalesce(sum(D.TOTPARZ), 0)
        from DOCD D
        left join TIPODOCEM T on T.CODICE = D.LTIPODOC
        where D.ARTICOLO = :INPUT_ARTICOLO
          and D.MOVMAG in ('carico', 'scarico')
          and D.ANNO > :ANNO_INIZIO
        group by D.ARTICOLO, D.ANNO, D.MOVMAG, T.FLAG_SYS
        into :MOVIMENTO, :GRUPPO, :QTA, :VALORE do
  begin
    if (GRUPPO is not distinct from 'ACQ') then
    begin
      if (MOVIMENTO = 'carico') then
      begin
        RES_TOTCAR = RES_TOTCAR + QTA;
        RES_TOTVAL_CAR = RES_TOTVAL_CAR + VALORE;
      end
      else
      begin
        RES_TOTCAR = RES_TOTCAR - QTA;
        RES_TOTVAL_CAR = RES_TOTVAL_CAR - VALORE;
      end
    end
    else
    begin
      if (MOVIMENTO = 'scarico') then
      begin
        RES_TOTSCAR = RES_TOTSCAR + QTA;
        RES_TOTVAL_SCAR = RES_TOTVAL_SCAR + VALORE;
      end
      else
      begin
        RES_TOTSCAR = RES_TOTSCAR - QTA;
        RES_TOTVAL_SCAR = RES_TOTVAL_SCAR - VALORE;
      end
    end
  end
  RES_TOTCAR = RES_TOTCAR + coalesce(RIMANENZA, 0);
  RES_TOTVAL_CAR = RES_TOTVAL_CAR + coalesce(VAL_RIMANENZA, 0);
  suspend;
end)SQL"),
      IstruzioneSQL::daTesto(R"SQL(create or alter procedure CALCOLA_GIACENZA (
  INP_ARTICOLO CHIAVE_INT,
  INP_ANNO INTERO_STD,
  INP_MAG STR_5)
as
declare variable ART bigint;
declare variable ANNO integer;
declare variable CAR numeric(15,2);
declare variable SCAR numeric(15,2);
declare variable VAL_CAR numeric(15,2);
declare variable VAL_SCAR numeric(15,2);
begin
  ART = coalesce(INP_ARTICOLO, 0);
  ANNO = coalesce(INP_ANNO, 0);
  -- The warehouse does not restrict the figure: the stock covers every warehouse.
  if (ART > 0 and ANNO > 0) then
  begin
    execute procedure CALCOLA_GIACENZA2(:ANNO, :ART)
      returning_values :CAR, :SCAR, :VAL_CAR, :VAL_SCAR;
    update ARTICOLI set GIAC = :CAR - :SCAR where PROGRESSIVO = :ART;
  end
end)SQL"),
      // Orders count by their code alone (ODC, OAF) or by a type of category ORDINE.
      IstruzioneSQL::daTesto(R"SQL(create or alter procedure CALCOLA_ODC_OAF (
  INP_ARTICOLO CHIAVE_INT,
  CALC_ODC CHIAVE_STR3,
  CALC_OAF CHIAVE_STR3)
as
declare variable APERTA numeric(18,2);
begin
  if (CALC_ODC = 'ODC') then
  begin
    select coalesce(sum(D.QTA - D.QTAEVASA), 0) from DOCD D
      where D.ARTICOLO = :INP_ARTICOLO
        and D.QTA > D.QTAEVASA
        and D.FIXEVASA <> 'S'
        and (D.LTIPODOC = 'ODC'
             or exists (select 1 from TIPODOCEM T
                        where T.CODICE = D.LTIPODOC and T.TIPOSUCOMMESSA = 'ORDINE'
                          and T.DISIMPEGNA = 'C'))
      into :APERTA;
    update ARTICOLI set QTAODC = :APERTA where PROGRESSIVO = :INP_ARTICOLO;
  end
  if (CALC_OAF = 'OAF') then
  begin
    select coalesce(sum(D.QTA - D.QTAEVASA), 0) from DOCD D
      where D.ARTICOLO = :INP_ARTICOLO
        and D.QTA > D.QTAEVASA
        and D.FIXEVASA <> 'S'
        and (D.LTIPODOC = 'OAF'
             or exists (select 1 from TIPODOCEM T
                        where T.CODICE = D.LTIPODOC and T.TIPOSUCOMMESSA = 'ORDINE'
                          and T.DISIMPEGNA = 'F'))
      into :APERTA;
    update ARTICOLI set QTAOAF = :APERTA where PROGRESSIVO = :INP_ARTICOLO;
  end
end)SQL"),
      // The head is written only when its state changes: rewriting the same state would run
      // every other computation of the head's trigger for nothing.
      IstruzioneSQL::daTesto(R"SQL(create or alter procedure SET_STATO_ORDINE2 (
  ID_ORDINE CHIAVE_INT)
returns (
  STATOORD STR_15)
as
declare variable RIGHE integer;
declare variable EVASE integer;
declare variable PARZIALI integer;
declare variable TIPO varchar(3);
declare variable CATEGORIA varchar(25);
begin
  select count(*),
         coalesce(sum(iif(FIXEVASA = 'S' or FIXEVASA is null
                          or coalesce(QTAEVASA, 0) >= QTA, 1, 0)), 0),
         coalesce(sum(iif(FIXEVASA is not null and FIXEVASA <> 'S'
                          and coalesce(QTAEVASA, 0) > 0 and coalesce(QTAEVASA, 0) < QTA, 1, 0)), 0)
    from DOCD
    where RIFTESTA = :ID_ORDINE and coalesce(QTA, 0) > 0
    into :RIGHE, :EVASE, :PARZIALI;
  STATOORD = '42';
  if (EVASE = RIGHE) then
    STATOORD = '41';
  else if (PARZIALI > 0 or EVASE > 0) then
    STATOORD = '43';
  TIPO = null;
  CATEGORIA = null;
  select trim(H.TIPODOC), trim(T.TIPOSUCOMMESSA) from DOCT H
    left join TIPODOCEM T on T.CODICE = H.TIPODOC
    where H.PROGRESSIVO = :ID_ORDINE
    into :TIPO, :CATEGORIA;
  if (CATEGORIA = 'ORDINE' or TIPO in ('ODC', 'OAF')) then
    update DOCT set SEGUEF = :STATOORD
      where PROGRESSIVO = :ID_ORDINE and SEGUEF is distinct from :STATOORD;
  suspend;
end)SQL"),
  };
  // AGGIO_QTAEVASA must run before the order procedures, which read the QTAEVASA it stores.
  // CALCOLA_ODC_OAF sums only rows still open: 10 ordered with 4 fulfilled adds 6, while 5 with 7
  // fulfilled adds nothing instead of -2. Each flag updates its own column, and any other value
  // leaves that column alone. In SET_STATO_ORDINE2, one row complete and one untouched give '43',
  // none started gives '42', and all complete gives '41', as does an order without positive
  // quantities. The state is returned even when the head is not an order and is not written.
  return istruzioni;
}

}  // namespace orv
