// Procedures that the triggers of the later steps call: created first, so that every
// trigger compiles whatever the state of the database. The placeholders touch no table (on a
// new database none exists yet); the final step gives them their bodies. The hour, date and
// trigger-switch utilities are final as created here.
#include <QRegularExpression>

#include "schema/procedures/Procedure.h"

namespace orv {

namespace {

QString NomeProcedura(const IstruzioneSQL& i) {
  static const QRegularExpression nome(
      QStringLiteral("create\\s+or\\s+alter\\s+procedure\\s+([A-Za-z0-9_$]+)"),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = nome.match(i.testo());
  return m.hasMatch() ? m.captured(1).toUpper() : QString();
}

// The names of the output parameters declared by a header's "returns (...)".
QStringList Uscite(const QString& intestazione) {
  static const QRegularExpression returns(QStringLiteral("\\breturns\\s*\\("),
                                          QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = returns.match(intestazione);
  if (!m.hasMatch()) return {};
  QStringList nomi;
  QString parametro;
  int livello = 0;
  for (qsizetype i = m.capturedEnd(); i < intestazione.size() && livello >= 0; ++i) {
    const QChar c = intestazione[i];
    if (c == '(') ++livello;
    if (c == ')') --livello;
    if ((c == ',' && livello == 0) || livello < 0) {
      nomi << parametro.simplified().section(' ', 0, 0);
      parametro.clear();
    } else {
      parametro += c;
    }
  }
  return nomi;
}

// The placeholder of a procedure that the final step creates, taken from its final text.
IstruzioneSQL SegnapostoDi(const char* nome) {
  for (const IstruzioneSQL& finale : ProcedureFinali())
    if (NomeProcedura(finale) == QLatin1String(nome)) return Segnaposto(finale);
  Q_ASSERT_X(false, "SegnapostoDi", nome);
  return {};
}

}  // namespace

IstruzioneSQL Segnaposto(const IstruzioneSQL& finale) {
  static const QRegularExpression as(QStringLiteral("^\\s*as\\s*$"),
                                     QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression suspend(QStringLiteral("\\bsuspend\\s*;"),
                                          QRegularExpression::CaseInsensitiveOption);
  IstruzioneSQL segnaposto;
  qsizetype k = 0;
  while (k < finale.righe.size()) {
    segnaposto.righe << finale.righe[k];
    if (as.match(finale.righe[k++]).hasMatch()) break;
  }
  segnaposto.righe << QStringLiteral("begin");
  // An output of a domain with a default would start from that default, not from null.
  for (const QString& uscita : Uscite(segnaposto.testo()))
    segnaposto.righe << QStringLiteral("  %1 = null;").arg(uscita);
  if (suspend.match(finale.righe.mid(k).join('\n')).hasMatch())
    segnaposto.righe << QStringLiteral("  suspend;");
  segnaposto.righe << QStringLiteral("end");
  return segnaposto;
}

const QList<IstruzioneSQL>& ProcedureIniziali() {
  // A trigger depends on the parameters of the procedures it calls, so a later change of a
  // parameter's type would be refused while the trigger exists: the placeholders are the final
  // procedures' headers (name, parameters, returns) with an empty body.
  static const QList<IstruzioneSQL> istruzioni = {
      // It has no final body: it stays a placeholder.
      IstruzioneSQL::daTesto(R"SQL(create or alter procedure SET_STATO_ORDINE (
  ID_ORDINE CHIAVE_INT)
as
begin
end)SQL"),
      SegnapostoDi("SET_STATO_ORDINE2"),
      // The subjects' insert trigger builds identifiers with it.
      {{"create or alter procedure EPSTRINGA ( ",
        "  INP_STRINGA STR_250,",
        "  INP_LEN INTERO_STD)",
        "returns (",
        "  OUT_STRINGA STR_250)",
        "as",
        "declare variable S varchar(250);",
        "declare variable C char(1);",
        "declare variable I integer;",
        "begin",
        "  OUT_STRINGA = '';",
        "  if (INP_STRINGA is not null and INP_STRINGA <> '') then",
        "  begin",
        "    S = upper(INP_STRINGA);",
        "    I = 1;",
        "    while (I <= char_length(S) and char_length(OUT_STRINGA) < coalesce(INP_LEN, 0)) do",
        "    begin",
        "      C = substring(S from I for 1);",
        "      if ((C between 'A' and 'Z') or (C between '0' and '9') or C = '_') then",
        "        OUT_STRINGA = OUT_STRINGA || C;",
        "      I = I + 1;",
        "    end",
        "  end",
        "  suspend;",
        "end"}},
      IstruzioneSQL::daTesto(R"SQL(CREATE OR ALTER PROCEDURE HHMM2OREFLOAT (
  HH INTEGER,
  MM INTEGER = 0)
returns (
  OREFLOAT NUMERIC(15,2))
as
begin
  OREFLOAT = HH + round(cast(MM as double precision) / 60, 2);
  suspend;
end)SQL"),
      IstruzioneSQL::daTesto(R"SQL(CREATE OR ALTER PROCEDURE OREFLOAT2HHMM (
  OREFLOAT NUMERIC(15,2) = 0)
returns (
  HH INTEGER,
  MM INTEGER)
as
begin
  HH = trunc(OREFLOAT);
  -- the assignment rounds to the nearest minute
  MM = (OREFLOAT - HH) * 60;
  suspend;
end)SQL"),
      IstruzioneSQL::daTesto(R"SQL(CREATE OR ALTER PROCEDURE ORESTR2HHMM (
  ORASTR VARCHAR(5) = '')
returns (
  HH INTEGER,
  MM INTEGER)
as
begin
  if (ORASTR is null or ORASTR = '') then
  begin
    HH = 0;
    MM = 0;
  end
  else
  begin
    HH = cast(substring(ORASTR from 1 for 2) as integer);
    MM = cast(substring(ORASTR from 4 for 2) as integer);
  end
  suspend;
end)SQL"),
      IstruzioneSQL::daTesto(R"SQL(CREATE OR ALTER PROCEDURE OREFLOAT2ORESTR (
  OREFLOAT NUMERIC(15,2) = 0)
returns (
  ORESTR VARCHAR(5))
as
declare variable H integer;
declare variable M integer;
begin
  execute procedure OREFLOAT2HHMM(:OREFLOAT) returning_values :H, :M;
  -- from 100 hours on the text no longer fits and the server refuses it
  ORESTR = iif(H < 10, '0' || H, cast(H as varchar(11))) || ':'
        || iif(M < 10, '0' || M, cast(M as varchar(11)));
  suspend;
end)SQL"),
      IstruzioneSQL::daTesto(R"SQL(CREATE OR ALTER PROCEDURE HHMM2ORESTR (
  HH INTEGER,
  MM INTEGER)
returns (
  ORESTR VARCHAR(5))
as
declare variable F numeric(15,2);
begin
  execute procedure HHMM2OREFLOAT(:HH, :MM) returning_values :F;
  execute procedure OREFLOAT2ORESTR(:F) returning_values :ORESTR;
  suspend;
end)SQL"),
      IstruzioneSQL::daTesto(R"SQL(CREATE OR ALTER PROCEDURE ORESTR2FLOAT (
  ORESTR VARCHAR(5) = '')
returns (
  OREFLOAT NUMERIC(15,2))
as
declare variable H integer;
declare variable M integer;
begin
  execute procedure ORESTR2HHMM(:ORESTR) returning_values :H, :M;
  execute procedure HHMM2OREFLOAT(:H, :M) returning_values :OREFLOAT;
  suspend;
end)SQL"),
      IstruzioneSQL::daTesto(R"SQL(CREATE OR ALTER PROCEDURE PROC_DECODEDATE (
  ADATE DATE)
returns (
  AYEAR INTEGER,
  AMONTH INTEGER,
  ADAY INTEGER)
as
begin
  AYEAR = extract(year from ADATE);
  AMONTH = extract(month from ADATE);
  ADAY = extract(day from ADATE);
  suspend;
end)SQL"),
      IstruzioneSQL::daTesto(R"SQL(CREATE OR ALTER PROCEDURE PROC_ENCODEDATE (
  AYEAR INTEGER,
  AMONTH INTEGER,
  ADAY INTEGER)
returns (
  RESULT DATE)
as
begin
  RESULT = cast(ADAY || '.' || AMONTH || '.' || AYEAR as date);
  suspend;
end)SQL"),
      IstruzioneSQL::daTesto(R"SQL(CREATE OR ALTER PROCEDURE SOMMAHH1MM1HH2MM2 (
  HH1 INTEGER,
  MM1 INTEGER,
  HH2 INTEGER,
  MM2 INTEGER)
returns (
  HH3 INTEGER,
  MM3 INTEGER)
as
begin
  HH3 = HH1 + HH2 + (MM1 + MM2) / 60;
  MM3 = mod(MM1 + MM2, 60);
  suspend;
end)SQL"),
      IstruzioneSQL::daTesto(R"SQL(CREATE OR ALTER PROCEDURE SOMMAOREFLOAT (
  ORA1 NUMERIC(15,2) = 0,
  ORA2 NUMERIC(15,2) = 0)
returns (
  ORA3 NUMERIC(15,2))
as
declare variable H1 integer;
declare variable M1 integer;
declare variable H2 integer;
declare variable M2 integer;
declare variable H3 integer;
declare variable M3 integer;
begin
  execute procedure OREFLOAT2HHMM(:ORA1) returning_values :H1, :M1;
  execute procedure OREFLOAT2HHMM(:ORA2) returning_values :H2, :M2;
  execute procedure SOMMAHH1MM1HH2MM2(:H1, :M1, :H2, :M2) returning_values :H3, :M3;
  execute procedure HHMM2OREFLOAT(:H3, :M3) returning_values :ORA3;
  suspend;
end)SQL"),
      IstruzioneSQL::daTesto(R"SQL(CREATE OR ALTER PROCEDURE SOMMAORESTR (
  ORA1 VARCHAR(5) = '',
  ORA2 VARCHAR(5) = '')
returns (
  ORA3 VARCHAR(5))
as
declare variable H1 integer;
declare variable M1 integer;
declare variable H2 integer;
declare variable M2 integer;
declare variable H3 integer;
declare variable M3 integer;
begin
  execute procedure ORESTR2HHMM(:ORA1) returning_values :H1, :M1;
  execute procedure ORESTR2HHMM(:ORA2) returning_values :H2, :M2;
  execute procedure SOMMAHH1MM1HH2MM2(:H1, :M1, :H2, :M2) returning_values :H3, :M3;
  execute procedure HHMM2ORESTR(:H3, :M3) returning_values :ORA3;
  suspend;
end)SQL"),
      // The trigger catalogue is read-only on current servers: the switch goes through DDL, in
      // a transaction of its own so that it holds at once for every connection, as the catalogue
      // write did.
      IstruzioneSQL::daTesto(R"SQL(create or alter procedure ABILITA_DISABILITA_TRIGGERS (
  P INTEGER)
as
declare variable NOME varchar(63);
begin
  if (P is null or P not in (0, 1)) then exit;
  for select trim(RDB$TRIGGER_NAME) from RDB$TRIGGERS
      where RDB$TRIGGER_NAME in ('DOCD_AD0', 'DOCD_AIUD0')
        and RDB$TRIGGER_SOURCE is not null
        and coalesce(RDB$SYSTEM_FLAG, 0) = 0
      into :NOME do
    execute statement 'ALTER TRIGGER ' || NOME || iif(P = 1, ' INACTIVE', ' ACTIVE')
      with autonomous transaction;
end)SQL"),
      SegnapostoDi("AGGIO_QTAEVASA"),
      SegnapostoDi("GET_LAST_CONSOLIDATO"),
      SegnapostoDi("CALCOLA_GIACENZA2"),
      SegnapostoDi("CALCOLA_GIACENZA"),
      SegnapostoDi("CALCOLA_ODC_OAF"),
      SegnapostoDi("CALCOLACANTIERIDOCS"),
      SegnapostoDi("SETFREQSUBIMP"),
      SegnapostoDi("SPALMAPROVVIGIONI"),
      SegnapostoDi("SPALMAPROVVIGIONI2"),
      SegnapostoDi("CALCOLAPROVVMATELIQADATA"),
  };
  return istruzioni;
}

}  // namespace orv
