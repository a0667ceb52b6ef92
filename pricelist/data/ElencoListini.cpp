// The list panel's rules: kinds, the memory table of SIGLE, ticks, filter, the importer's start.
#include "pricelist/data/ElencoListini.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>

#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "pricelist/data/UDMPexoral.h"
#include "pricelist/data/UFunzioniUtili.h"

namespace orv {

namespace {

// Shared by kind 1, which shows these groups, and kind 0, which leaves them out: a name added here
// moves its group from one panel to the other. Names must be upper case, because they are compared
// with upper-cased groups.
const QStringList& grossisti() {
  static const QStringList g{"COMET",     "ELETTROVENETA",   "MEF",
                             "FABBI",     "FINPOLO",         "DRAVONI",
                             "ELFOS",     "MAZZI",           "LELETTRICA",
                             "ELFI",      "LUCCIOLA",        "MAURI",
                             "CAMBIELLI", "LISTINO_DRAVONI", "LISTINO_HALVENO",
                             "LISTINO_PELVARO", "MARCHIOL",  "SONEPAR"};
  return g;
}

// A constant name into the statement: quotes doubled all the same.
QString letterale(const QString& s) {
  // replace works in place, hence the copy of the const argument. L'ALTRO comes out as 'L''ALTRO'.
  QString t = s;
  return '\'' + t.replace('\'', QStringLiteral("''")) + '\'';
}

}  // namespace

namespace elenco {

QStringList GruppiTipo(int tipo) {
  switch (tipo) {
    case 0: {
      // Kind 0 is defined by exclusion, so the groups of kinds 2 to 4 are repeated here. A name
      // added to one of those kinds alone would show in two panels.
      QStringList altri{"LISTINI_METEL", "SULVANE_XQ5", "SULVANE_XQ5E", "LISTINO_XQ5"};
      return altri + grossisti();
    }
    case 1: return grossisti();
    case 2: return {"SULVANE_XQ5", "SULVANE_XQ5E"};
    case 3: return {"LISTINO_XQ5"};
    case 4: return {"LISTINI_METEL"};
    default: return {};
  }
}

// Tries the named kinds 1 to 4 and falls back to 0, in step with the "not in" condition of kind 0.
// " sulvane_xq5 " is trimmed and upper-cased, then found in kind 2; an unlisted name gives 0.
int TipoDelGruppo(const QString& gruppo) {
  for (int t = 1; t <= 4; ++t)
    if (GruppiTipo(t).contains(gruppo.trimmed().toUpper())) return t;
  return 0;
}

// Kind 2 gives upper(GRUPPO) in ('SULVANE_XQ5','SULVANE_XQ5E'); kind 0 gives the same form with
// "not in" and the names of the other kinds. A kind outside 0 to 4 has no groups and gives an
// empty string, which CaricaElenco takes as "run no query".
QString CondizioneTipo(int tipo) {
  const QStringList gruppi = GruppiTipo(tipo);
  if (gruppi.isEmpty()) return {};
  QStringList parti;
  for (const QString& g : gruppi) parti << letterale(g);
  return QStringLiteral("upper(GRUPPO) %1 (%2)")
      .arg(tipo == 0 ? QStringLiteral("not in") : QStringLiteral("in"), parti.join(','));
}

}  // namespace elenco

ElencoListini::ElencoListini(TDMPexoral& dm, int tipo) : dm_(dm), tipo_(tipo) {
  // The first ten fields follow the column order of the SELECT in CaricaElenco and the last four
  // the values it appends. Rows are loaded by position, so a field added or moved here must be
  // added or moved there too.
  TLis.AggiungiCampo("GRUPPO", TipoDato::Testo, 50);
  TLis.AggiungiCampo("SIGLA", TipoDato::Testo, 10);
  TLis.AggiungiCampo("ICO", TipoDato::Blob);
  TLis.AggiungiCampo("DENOMINAZIONE", TipoDato::Testo, 50);
  TLis.AggiungiCampo("ULTIMOAGGIORNAMENTO", TipoDato::Data);
  TLis.AggiungiCampo("TIPO", TipoDato::Testo, 5);
  TLis.AggiungiCampo("ZIPPATO", TipoDato::Testo, 5);
  TLis.AggiungiCampo("CONFIGURAZIONE", TipoDato::Memo);
  TLis.AggiungiCampo("FILETIPO", TipoDato::Testo, 500);
  TLis.AggiungiCampo("ESTENSIONEFILE", TipoDato::Testo, 5);
  TLis.AggiungiCampo("SELEZIONATO", TipoDato::Testo, 1);
  TLis.AggiungiCampo("DATADISPONIBILE", TipoDato::Data);
  TLis.AggiungiCampo("AVANZAMENTO", TipoDato::Intero);
  TLis.AggiungiCampo("URL", TipoDato::Testo, 255);
  // Fills the gaps of a posted row: the available date falls back to the last update, a tick other
  // than "S" (null included) becomes "N", and a null progress becomes 0.
  TLis.BeforePost = [](DataSet& d) {
    if (d.Value("DATADISPONIBILE").isNull()) d.SetValue("DATADISPONIBILE", d.Value("ULTIMOAGGIORNAMENTO"));
    if (d.Value("SELEZIONATO").toString() != QLatin1String("S")) d.SetValue("SELEZIONATO", "N");
    if (d.Value("AVANZAMENTO").isNull()) d.SetValue("AVANZAMENTO", 0);
    return true;
  };
}

bool ElencoListini::CaricaElenco(QString* errore) {
  // The current row is noted before Close, since Sigla and Gruppo read it from the table about to
  // be emptied.
  const QString corrente = TLis.Active() && !TLis.IsEmpty() ? Sigla() : QString();
  const QString gruppoCorrente = TLis.Active() && !TLis.IsEmpty() ? Gruppo() : QString();
  const QString condizione = elenco::CondizioneTipo(tipo_);
  TLis.DisableControls();
  TLis.Close();
  TLis.SetFiltered(false);
  TLis.SetIndexFieldNames(QStringLiteral("GRUPPO;SIGLA;DENOMINAZIONE"));
  TLis.Open();
  bool ok = true;
  if (!condizione.isEmpty()) {
    QSqlQuery q(dm_.Connessione());
    q.setForwardOnly(true);
    QString motivo;
    ok = ApriControllato(q,
                         QStringLiteral("Select GRUPPO, SIGLA, ICO, DENOMINAZIONE, ULTIMOAGGIORNAMENTO, "
                                        "TIPO, ZIPPATO, CONFIGURAZIONE, FILETIPO, ESTENSIONEFILE "
                                        "from ELENCOLIS where ") +
                             condizione,
                         {}, &motivo);
    // On failure the table stays open without rows, and the steps below still run, so the controls
    // are enabled again before false is returned.
    if (!ok && errore) *errore = motivo;
    QVector<QVector<QVariant>> righe;
    while (ok && q.next()) {
      QVector<QVariant> r;
      for (int i = 0; i < 10; ++i) r << q.value(i);
      // The time of day is dropped here, before r[4] is used again as DATADISPONIBILE.
      r[4] = q.value(4).toDateTime().date();
      // SELEZIONATO, DATADISPONIBILE, AVANZAMENTO and URL, in field order. Each reloaded row
      // starts unticked, so a reload loses the user's ticks.
      r << QStringLiteral("N") << r[4] << 0 << QVariant();
      righe << r;
    }
    if (ok) TLis.AggiungiRighe(righe);
  }
  TLis.First();
  if (!filtro_.isEmpty()) Filtra(filtro_);
  // Comes after the filter so that the search runs on the rows as they will be shown. When the old
  // SIGLA is not found, the cursor stays where First and the filter left it.
  if (!corrente.isEmpty()) Posiziona(gruppoCorrente, corrente);
  TLis.EnableControls();
  return ok;
}

void ElencoListini::Filtra(const QString& testo) {
  // The normalised text is kept because CaricaElenco applies it again after a reload. The match is
  // exact in case, so a value stored in lower case is not found.
  filtro_ = testo.toUpper().trimmed();
  if (filtro_.isEmpty()) {
    TLis.SetFiltered(false);
    return;
  }
  const QString t = letterale(filtro_);
  TLis.SetFilter(QStringLiteral("(instr(coalesce(SIGLA,''), %1) > 0 or "
                                "instr(coalesce(DENOMINAZIONE,''), %1) > 0)")
                     .arg(t));
  TLis.SetFiltered(true);
}

QString ElencoListini::Gruppo() const { return TLis.Value("GRUPPO").toString(); }
QString ElencoListini::Sigla() const { return TLis.Value("SIGLA").toString().trimmed(); }

// The group is compared without regard to case, the SIGLA with it but without outer blanks. The
// first match from the top wins, and the cursor does not move when there is none.
bool ElencoListini::Posiziona(const QString& gruppo, const QString& sigla) {
  if (!TLis.Active()) return false;
  const int g = TLis.FindField("GRUPPO"), s = TLis.FindField("SIGLA");
  for (int r = 0; r < TLis.RecordCount(); ++r)
    if (TLis.ValoreRiga(r, g).toString().compare(gruppo, Qt::CaseInsensitive) == 0 &&
        TLis.ValoreRiga(r, s).toString().trimmed() == sigla.trimmed())
      return TLis.MoveTo(r);
  return false;
}

void ElencoListini::Seleziona(int tag) {
  if (!TLis.Active() || TLis.IsEmpty()) return;
  const QString gruppo = TLis.Value("GRUPPO").toString();
  if (gruppo.isEmpty()) return;
  // The updates below run over the whole group, so the bookmark brings the user back to the row
  // they started from.
  const DataSet::Bookmark segno = TLis.GetBookmark();
  switch (tag) {
    case 1:
    case 2:
      TLis.EseguiComandoLocale(QStringLiteral("update DATASET set SELEZIONATO=:P0 where GRUPPO=:P1"),
                               {tag == 1 ? QStringLiteral("S") : QStringLiteral("N"), gruppo}, false);
      break;
    case 3:
      // Swapping takes three steps through the temporary value "A". With rows S and N: S becomes
      // A, N becomes S, A becomes N, giving N and S. Updating S to N directly would mix the two
      // sets, and the next step would tick them all.
      for (const auto& [da, a] : {std::pair{"S", "A"}, std::pair{"N", "S"}, std::pair{"A", "N"}})
        TLis.EseguiComandoLocale(
            QStringLiteral("update DATASET set SELEZIONATO=:P0 where SELEZIONATO=:P1 and GRUPPO=:P2"),
            {QString::fromLatin1(a), QString::fromLatin1(da), gruppo}, false);
      break;
    default: return;
  }
  TLis.GotoBookmark(segno);
}

int ElencoListini::SigleSelezionate() {
  if (!TLis.Active()) return 0;
  const int c = TLis.FindField("SELEZIONATO");
  int n = 0;
  // Over every row, the filter aside: a tick hidden by the search still counts.
  const bool filtrata = TLis.Filtered();
  // The filter is lifted just for the count and put back afterwards, leaving its text unchanged.
  if (filtrata) TLis.SetFiltered(false);
  for (int r = 0; r < TLis.RecordCount(); ++r)
    if (TLis.ValoreRiga(r, c).toString() == QLatin1String("S")) ++n;
  if (filtrata) TLis.SetFiltered(true);
  return n;
}

void ElencoListini::SelezionaSigle(const QString& gruppo, const QStringList& sigle) {
  if (!TLis.Active()) return;
  // Clears the ticks of every group first, so the result depends on the arguments alone; an empty
  // list leaves nothing ticked.
  TLis.EseguiComandoLocale(QStringLiteral("update DATASET set SELEZIONATO='N'"), {}, false);
  for (const QString& s : sigle)
    TLis.EseguiComandoLocale(
        QStringLiteral("update DATASET set SELEZIONATO='S' where upper(GRUPPO)=:P0 and trim(SIGLA)=:P1"),
        {gruppo.toUpper(), s.trimmed()}, false);
  TLis.First();
}

// --- the importer ------------------------------------------------------------------------------

bool ElencoListini::PercorsoImportabile(const QString& percorso) {
  if (percorso.trimmed().isEmpty()) return false;
  const QFileInfo f(percorso);
  return percorso.contains('.') ? f.isFile() : f.isDir();
}

AvvioImportatore ElencoListini::Importatore(const QString& percorso) const {
  return {QDir(dm_.PRGDIR).filePath(QStringLiteral("Molvrade")),
          {percorso, dm_.ImmaginiArticoli ? QStringLiteral("III") : QStringLiteral("NON_III"),
           QString(), QString(), QString(), QStringLiteral("NO_GAUGE")}};
}

bool ElencoListini::ControllaImportatore() {
  // The path does not affect the program's location, so an empty one will do here.
  const QString programma = Importatore(QString()).programma;
  Interazione& i = dm_.interazione();
  if (!QFileInfo(programma).isFile() && !dm_.Pacchetto_Molvrade.isEmpty()) {
    const int r = i.Messaggio(QStringLiteral("NOTA:\rQuesta procedura richiede l'installazione del "
                                             "componente: \r\"Molvrade\"\rche non è stato rilevato "
                                             "sul PC.\rSi desidera scaricare/installare il suddetto "
                                             "componente?"),
                              TMDomanda, QStringLiteral("Sì;No"));
    if (r == PrimoPulsante) dm_.ScaricaMolvrade();
  }
  // The file is looked for again whatever was answered: a refusal or a download that left no
  // program both end in the notice and false.
  if (QFileInfo(programma).isFile()) return true;
  i.Messaggio(QStringLiteral("Impossibile procedere.\rModulo di importazione non trovato"), TMAvviso,
              QStringLiteral("OK"));
  return false;
}

bool ElencoListini::Importa(const QString& percorso) {
  // The path is checked before the program, so an unusable drop never leads to the download
  // question.
  if (!PercorsoImportabile(percorso)) return false;
  if (!ControllaImportatore()) return false;
  const AvvioImportatore avvio = Importatore(percorso);
  dm_.DoLog(avvio.programma + ' ' + avvio.argomenti.join(' '));
  // An argument list, not a command line: a blank or a quote in the path stays in its argument.
  if (!QProcess::startDetached(avvio.programma, avvio.argomenti, dm_.PRGDIR, &ultimoProcesso_)) {
    dm_.interazione().Messaggio(QStringLiteral("Impossibile procedere.\rModulo di importazione non trovato"),
                                TMAvviso, QStringLiteral("OK"));
    return false;
  }
  // Sent once the process has started, so a failed start is not announced. The import itself may
  // still be running when true is returned.
  InviaMessaggioInt(QStringLiteral("TFMainPrX"), 4242, 1);
  return true;
}

}  // namespace orv
