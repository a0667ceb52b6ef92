// A busy month of an installer's office, headless, on databases made as the programs make them
// (forced writes on): 2,000 quotes of 20 rows saved one by one; each turned into an invoice from
// the document list, opening in the program's document window (offscreen); the invoices'
// e-invoice XML written from the list (each numbered, its deadlines made, its text checked
// against the schema and saved); the month's first note imported and transferred to the
// accounting program through its bridge; the RiBa batch of the deadlines and its bank file; the
// month's VAT settlement. Beside each stage, in the same run, a bare
// baseline of the same work:
// - documents: a prepared insert of the same heads and rows, one transaction a document, on a
//   fresh copy of the same database;
// - XML: each invoice's head and rows read by two prepared statements and the same XML written
//   by libxml2's text writer to its file, and then the same with the schema check;
// - posting: a prepared insert of the journal and VAT rows the transfer wrote, one transaction a
//   registration, on a fresh copy of the same accounting database;
// - RiBa: the batch's effects read and padded into the records by plain string code;
// - settlement: one SQL sum of the month's sales VAT.
// Targets: each stage within 4 times its baseline; the whole month under 10 minutes. The peak
// memory of the process is printed with the figures.
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlwriter.h>
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <array>
#include <cstdio>
#include <memory>

#include "accounting/books/vat/LiquidazioneIva.h"
#include "accounting/core/TDM.h"
#include "apps/Orvilant_RK/ServiziAvvio.h"
#include "bench/DatabaseBench.h"
#include "bench/LudrafinBench.h"
#include "bench/RibaBench.h"
#include "core/datamodule/TDM_RK.h"
#include "documents/ui/TWDocumento_RK.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "documents/lifecycle/CicloDocumento.h"
#include "einvoice/SchemaFatturaPA.h"
#include "finance/derivati/DocumentiDerivati.h"
#include "finance/elenco/ElencoDocumenti.h"
#include "finance/elenco/FatturaElettronicaElenco.h"
#include "finance/primanota/BrogliaccioPN.h"
#include "finance/scadenze/FlussoRiba.h"
#include "finance/scadenze/Scadenzario.h"
#include "platform/FbClient.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/dataset/MemTable.h"
#include "schema/defaults/RecordPredefiniti.h"

namespace {

// A thousand items: each row writes its item's stock, which the stock trigger sums again from
// every movement of that item, so fewer items would measure mostly that sum.
constexpr int Clienti = 50, Articoli = 1000, RighePerDocumento = 20;
// The quotes a user turns into invoices at one go from the list: the windows of a group are
// closed before the next, as a user closes them.
constexpr int Gruppo = 50;
const QDate Mese(2024, 3, 1);

double Secondi(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }

bool Sql(const QSqlDatabase& db, const QString& sql, const orv::ValoriSql& v = {}) {
  QString errore;
  if (orv::EseguiControllato(db, sql, v, &errore)) return true;
  std::fprintf(stderr, "%s: %s\n", qPrintable(sql.left(70)), qPrintable(errore));
  return false;
}

// The company, its bank and e-invoice data, the customers (each document its own invoice, a RiBa
// term on the customers' bank), the items and their links.
bool Anagrafiche(const QSqlDatabase& db) {
  bool ok = orv::bench::BancheRiba(db) &&
            Sql(db, "update PARAMETRI set RAGSOC='IMPIANTI NORD SRL', INDIRIZZO='VIA ROMA 1', CAP='38100', "
                    "CITTA='TRENTO', PROV='TN', NAZIONE='IT', PIVA='09876543210', CFISC='09876543210', "
                    "ALBO_REGFISC='RF01', FPA_PROGR=0") &&
            Sql(db, "update TIPODOCEM set TIPODOCPA='TD01', CAUSALECONTABILE=1 where CODICE='FAT'") &&
            Sql(db, "update ALIVA set ESIGIBILITA='I' where CODICE='022'") &&
            Sql(db, "update PAGAMENTI set MODALITAPA='MP12' where CODICE='R03'") &&
            Sql(db, "delete from ALIVA where CODICE='02S'");
  for (int c = 1; ok && c <= Clienti; ++c)
    ok = Sql(db,
             "insert into SOGGETTI (PROGRESSIVO, IDENTIFICATIVO, TIPOSOGG, RAGSOC, INDIRIZZO, CAP, CITTA, PROV, "
             "NAZIONE, PIVA, EMAILCERT, IDPADRE, CANCELLATO, NOACCORPA, PAG, BANCA, BANCA_INTERNA, PARTITARIO) "
             "values (?, ?, 'C', ?, 'VIA VERDI 2', '20100', 'MILANO', 'MI', 'IT', ?, 'cliente@pec.it', 0, 'N', "
             "'S', 'R03', 'CLI1', 'BANCA1', '1001-0001-0001')",
             {c, QStringLiteral("CLI_%1").arg(c), QStringLiteral("CLIENTE %1 SRL").arg(c),
              QStringLiteral("%1").arg(1000000000LL + c * 7919LL, 11, 10, QChar(u'0'))});
  for (int i = 1; ok && i <= Articoli; ++i)
    ok = Sql(db, "insert into ARTICOLI (PROGRESSIVO, CODART, DESCRIZIONE) values (?, ?, ?)",
             {i, QStringLiteral("B%1").arg(i), QStringLiteral("Articolo %1").arg(i)}) &&
         Sql(db, "insert into CONNESSIONI (ID, PROGRESSIVOART, LISTINO) values (0, ?, 'MEF')", {i});
  return ok;
}

// Quote `k` of the month: its customer, day and rows, typed through the document data module
// and saved as the window saves it. The id, or -1.
qint64 Preventivo(orv::TDM_RK& dm, int k) {
  orv::TDMDocumento_RK doc(dm);
  orv::CicloDocumento ciclo(dm);
  const QString cliente = QString::number(1 + k % Clienti);
  if (!ciclo.NuovoDocumento(doc, "OFF", QString(), "VEN", cliente, QString(), cliente, QString(), QString()))
    return -1;
  orv::MemTable& testa = *doc.TMemTesta();
  orv::MemTable& righe = *doc.TMemDett();
  testa.SetValue("DATAEMISS", Mese.addDays(k % 28));
  for (int r = 0; r < RighePerDocumento; ++r) {
    righe.Append();
    righe.SetValue("ARTICOLO", 1 + (k + r) % Articoli);
    righe.SetValue("DESCRIZIONE", QStringLiteral("Materiale %1 del preventivo %2").arg(r + 1).arg(k + 1));
    righe.SetValue("QTA", 1 + r % 5);
    righe.SetValue("PREZZO", 3.5 + (k % 40) + r * 1.25);
    righe.SetValue("SCONTO1", (r % 3) * 5);
    righe.SetValue("COSTONETTOUNIT", 2.0 + r * 0.5);
    righe.SetValue("CODIVAART", "022");
    righe.SetValue("CONTABILITA", "4001-0001-0001");  // the revenue account of the posting
    if (!righe.Post()) return -1;
  }
  QString errore;
  const qint64 id = ciclo.SalvaDaFinestra(doc, {}, &errore);
  if (id <= 0) std::fprintf(stderr, "quote %d: %s\n", k + 1, qPrintable(errore));
  return id;
}

// The quotes `ids` turned into invoices from the list, a group at a time; the invoices' ids.
QList<qint64> Fatture(orv::TDM_RK& dm, const QList<qint64>& ids) {
  QList<qint64> fatture;
  auto* servizi = orv::ServiziCicloDocumento::di(dm);
  // The program's own document window for each derived invoice, as the user sees them open.
  orv::RegistraSchedeDocumento(dm);
  int finestre = 0;
  for (int da = 0; da < ids.size(); da += Gruppo) {
    orv::ElencoDocumenti e(dm);
    e.filtri.anno = QString::number(Mese.year());
    e.filtri.tipi = "OFF";
    if (!e.Query()) return {};
    e.Seleziona(ids.mid(da, Gruppo));
    orv::DocumentiDerivati d(e);
    orv::OpzioniDerivati o(dm);
    o.movimento = -1;
    if (!d.Prepara(QStringLiteral("FAT"), o)) return {};
    o.SetTipoDocCausaleDoc(QStringLiteral("FAT"), QStringLiteral("VEN"));
    o.AccorpaVoci = false;
    o.ImpostaData2 = true;  // each invoice on its quote's day
    const orv::EsitoDerivati esito = d.Crea(QStringLiteral("FAT"), o);
    const int attese = int(ids.mid(da, Gruppo).size());
    if (esito.documenti.size() != attese) {
      std::fprintf(stderr, "invoices %d of %d: %s\n", int(esito.documenti.size()), attese,
                   qPrintable(esito.Riepilogo()));
      return {};
    }
    fatture += esito.documenti;
    // The user closes a window from the event loop, which has laid out and painted the group's
    // windows by then: freed with their events never delivered, each of their widgets would
    // search every pending event of the group's windows.
    QCoreApplication::processEvents();
    for (int k = 0; k < attese; ++k)
      servizi->LiberaFinestra(QStringLiteral("NuovoDocumento_") + QString::number(++finestre));
  }
  return fatture;
}

// The stored columns of a table (no computed ones), in order.
QStringList Colonne(const QSqlDatabase& db, const QString& tabella) {
  QStringList c;
  QSqlQuery q(db);
  q.prepare("select trim(RF.RDB$FIELD_NAME) from RDB$RELATION_FIELDS RF join RDB$FIELDS F on "
            "F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE where RF.RDB$RELATION_NAME = ? and "
            "F.RDB$COMPUTED_BLR is null order by RF.RDB$FIELD_POSITION");
  q.addBindValue(tabella);
  if (q.exec())
    while (q.next()) c << q.value(0).toString();
  return c;
}

// The columns quoted, comma separated: a column may be named as a reserved word.
QString Elenco(const QStringList& colonne) {
  QStringList c;
  for (const QString& n : colonne) c << u'"' + n + u'"';
  return c.join(", ");
}

// Rows of one table as a bare insert writes them again.
struct Tabella {
  QString nome;
  QStringList colonne;
  QHash<qint64, QList<QVariantList>> perChiave;  // the rows of each unit of work
};

// The rows of `tabella` that `dove` selects (values bound), grouped by the column `gruppo`.
bool Leggi(const QSqlDatabase& db, Tabella& t, const QString& dove, const QString& gruppo,
           const QVariantList& valori) {
  t.colonne = Colonne(db, t.nome);
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!q.prepare("select " + Elenco(t.colonne) + " from " + t.nome + " where " + dove)) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(t.nome), qPrintable(orv::TestoErrore(q.lastError())));
    return false;
  }
  for (const QVariant& v : valori) q.addBindValue(v);
  if (!q.exec()) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(t.nome), qPrintable(orv::TestoErrore(q.lastError())));
    return false;
  }
  const int g = int(t.colonne.indexOf(gruppo));
  while (q.next()) {
    QVariantList r;
    for (int c = 0; c < t.colonne.size(); ++c) {
      // The driver hands a text BLOB over in a buffer of its reading chunks (some 32 KB for a
      // line's description): the copy held here keeps only its bytes, else the rows this
      // baseline holds would be the peak memory printed, not the program's.
      const QVariant v = q.value(c);
      if (v.typeId() != QMetaType::QByteArray) {
        r << v;
        continue;
      }
      const QByteArray b = v.toByteArray();
      r << QByteArray(b.constData(), b.size());
    }
    t.perChiave[r.value(g).toLongLong()] << r;
  }
  return true;
}

// Seconds to insert the rows of `tabelle` into a fresh connection on `percorso` by one prepared
// statement a table, one transaction for each key of the first table (its rows and the other
// tables' rows of that key). -1 on failure.
double InserimentoNudo(const QString& percorso, const QList<Tabella>& tabelle) {
  double secondi = -1;
  {
    QSqlDatabase db = orv::bench::apriDatabase(percorso, "bench_giornata_nudo");
    QStringList istruzioni;
    for (const Tabella& t : tabelle) {
      QStringList segnaposti;
      for (int c = 0; c < t.colonne.size(); ++c) segnaposti << "?";
      istruzioni << "insert into " + t.nome + " (" + Elenco(t.colonne) + ") values (" + segnaposti.join(", ") + ")";
    }
    bool ok = db.isOpen();
    QElapsedTimer tempo;
    tempo.start();
    for (auto chiave = tabelle[0].perChiave.cbegin(); ok && chiave != tabelle[0].perChiave.cend(); ++chiave) {
      // The driver's statements keep the transaction they first ran in: each one is prepared
      // again in each transaction, as the program's are.
      ok = db.transaction();
      for (int k = 0; ok && k < tabelle.size(); ++k) {
        QSqlQuery q(db);
        ok = q.prepare(istruzioni[k]);
        for (const QVariantList& r : tabelle[k].perChiave.value(chiave.key())) {
          for (int c = 0; c < r.size(); ++c) q.bindValue(c, r[c]);
          ok = ok && q.exec();
        }
        if (!ok) std::fprintf(stderr, "bare insert into %s: %s\n", qPrintable(tabelle[k].nome),
                              qPrintable(orv::TestoErrore(q.lastError())));
      }
      ok = ok && db.commit();
    }
    if (ok) secondi = Secondi(tempo);
    db.close();
  }
  QSqlDatabase::removeDatabase("bench_giornata_nudo");
  return secondi;
}

// The documents of `tipo` of the month, heads and rows, as a bare insert writes them again.
bool DocumentiDaScrivere(const QSqlDatabase& db, const QString& tipo, QList<Tabella>& tabelle) {
  tabelle = {{"DOCT", {}, {}}, {"DOCD", {}, {}}};
  return Leggi(db, tabelle[0], "TIPODOC = ?", "PROGRESSIVO", {tipo}) &&
         Leggi(db, tabelle[1], "RIFTESTA in (select PROGRESSIVO from DOCT where TIPODOC = ?)", "RIFTESTA",
               {tipo});
}

// One element of a parsed document written again, with its attributes and texts, by the writer.
bool ScriviNodo(xmlTextWriterPtr w, const xmlNode* n) {
  for (; n; n = n->next) {
    if (n->type == XML_TEXT_NODE) {
      if (xmlTextWriterWriteString(w, n->content) < 0) return false;
      continue;
    }
    if (n->type != XML_ELEMENT_NODE) continue;
    const xmlChar* prefisso = n->ns ? n->ns->prefix : nullptr;
    if (xmlTextWriterStartElementNS(w, prefisso, n->name, nullptr) < 0) return false;
    for (const xmlNs* ns = n->nsDef; ns; ns = ns->next) {
      const QByteArray nome = ns->prefix ? "xmlns:" + QByteArray(reinterpret_cast<const char*>(ns->prefix))
                                         : QByteArray("xmlns");
      if (xmlTextWriterWriteAttribute(w, reinterpret_cast<const xmlChar*>(nome.constData()), ns->href) < 0)
        return false;
    }
    for (const xmlAttr* a = n->properties; a; a = a->next) {
      std::unique_ptr<xmlChar, decltype(xmlFree)> v(xmlNodeListGetString(n->doc, a->children, 1), xmlFree);
      if (xmlTextWriterWriteAttribute(w, a->name, v.get()) < 0) return false;
    }
    if (!ScriviNodo(w, n->children) || xmlTextWriterEndElement(w) < 0) return false;
  }
  return true;
}

// The floor of the XML stage for one invoice: its head and rows read by the prepared statements,
// the parsed text written again by libxml2's writer, checked against the schema when asked, and
// saved to `file`.
struct Lettura {
  QSqlQuery q;
  qsizetype colonne = 0;
};

bool XmlNudo(std::array<Lettura, 2>& letture, qint64 id, const xmlDoc* albero, bool valida, const QString& file) {
  for (Lettura& l : letture) {
    l.q.bindValue(0, id);
    if (!l.q.exec()) return false;
    // Every value fetched; the driver's record() would read the catalogue for each column.
    while (l.q.next())
      for (int c = 0; c < l.colonne; ++c) l.q.value(c);
  }
  std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buffer(xmlBufferCreate(), xmlBufferFree);
  {
    std::unique_ptr<xmlTextWriter, decltype(&xmlFreeTextWriter)> w(xmlNewTextWriterMemory(buffer.get(), 0),
                                                                    xmlFreeTextWriter);
    if (!w || xmlTextWriterStartDocument(w.get(), "1.0", "UTF-8", nullptr) < 0 ||
        !ScriviNodo(w.get(), xmlDocGetRootElement(albero)) || xmlTextWriterEndDocument(w.get()) < 0)
      return false;
  }
  const QByteArray testo(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                         xmlBufferLength(buffer.get()));
  if (valida && !orv::ValidaFatturaPA(testo).isEmpty()) return false;
  QFile f(file);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(testo) == testo.size();
}

long PiccoMemoriaKb() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return r.ru_maxrss;
}

int Fallito(const char* passo) {
  std::fprintf(stderr, "failed: %s\n", passo);
  return 1;
}

struct Fase {
  const char* nome;
  double secondi = 0, base = 0;
  const char* comeBase;
};

// A stage's line, printed as soon as it is measured: a long run shows where it is.
void Stampa(const Fase& f) {
  std::printf("%-34s %8.2f s   %-40s %8.3f s   %6.2fx (target within 4x)\n", f.nome, f.secondi, f.comeBase,
              f.base, f.base > 0 ? f.secondi / f.base : 0);
  std::fflush(stdout);
}

// The offscreen platform says for every window it shows that it cannot raise it or pass its
// size hints: four thousand such lines would bury the stages' figures.
void SenzaAvvisiOffscreen(QtMsgType tipo, const QMessageLogContext& contesto, const QString& testo) {
  if (testo.startsWith(QLatin1String("This plugin does not support"))) return;
  std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(tipo, contesto, testo)));
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  qInstallMessageHandler(SenzaAvvisiOffscreen);
  QTemporaryDir fb, dir, modelli, copie;
  if (orv::preparaFirebirdEmbedded(fb.path()).isEmpty()) return 2;
  orv::InterazioneRegistrata silenziosa;
  orv::InterazioneTemporanea nessunaFinestra(silenziosa);
  // A count given on the command line runs a smaller month (to profile one stage).
  const int n = app.arguments().size() > 1 ? app.arguments().at(1).toInt() : orv::bench::Dimensione(2000, 3);
  if (n <= 0) return 2;
  std::printf("load average %s at the start\n", qPrintable(orv::bench::carico()));

  // The program's folder: the accounting bridge beside it, CFGDB.txt naming the accounting
  // database, the main database.
  const QString ponte = QDir(QCoreApplication::applicationDirPath()).filePath("../bin/libDLL_KQ.so");
  if (!QFile::link(QFileInfo(ponte).canonicalFilePath(), dir.filePath("libDLL_KQ.so"))) {
    std::fprintf(stderr, "accounting bridge not found: %s\n", qPrintable(ponte));
    return 2;
  }
  const QString contabile = orv::bench::preparaContabilita(dir.path());
  const QString archivio = dir.filePath("OVRK.FDB");
  if (contabile.isEmpty() || !orv::bench::creaModello(archivio, dir.path())) return 2;
  {
    // CFGDB.txt names the main database, as the program's own does: the external-documents
    // database (the invoices' XML files) is made beside it, not in the current folder.
    QFile cfg(dir.filePath("CFGDB.txt"));
    if (!cfg.open(QIODevice::Append) ||
        cfg.write("[ARCHIVIO]\r\nDatabase=" + archivio.toUtf8() + "\r\n") < 0)
      return 2;
  }
  {
    QSqlDatabase db = orv::bench::apriDatabase(archivio, "bench_anagrafiche");
    if (!db.isOpen() || !orv::DoRecordPredefiniti(db) || !Anagrafiche(db)) return 2;
    db.close();
  }
  QSqlDatabase::removeDatabase("bench_anagrafiche");
  orv::contabilita::TDM tdm(dir.path());
  tdm.AfterCreate();
  tdm.ExecSql("UPDATE OR INSERT INTO IVA (CODICEIVA, DESCRIZION, IVA) VALUES ('022', 'Iva 22%', 22) MATCHING "
              "(CODICEIVA)");
  // The bare baselines write into copies of the databases as they are before the month.
  const QString modelloArchivio = modelli.filePath("OVRK.FDB"), modelloContabile = modelli.filePath("LUDRAFIN.FDB");
  if (!QFile::copy(archivio, modelloArchivio) || !QFile::copy(contabile, modelloContabile)) return 2;
  const auto copia = [&](const QString& modello, const QString& nome) {
    const QString c = copie.filePath(nome);
    QFile::remove(c);
    return QFile::copy(modello, c) ? c : QString();
  };

  orv::TDM_RK dm(nullptr, dir.path());
  dm.setInterazione(&silenziosa);
  if (!orv::bench::apri(dm.Connessione, archivio)) return 2;
  orv::RegistraServizi(dm);
  QElapsedTimer mese, t;
  mese.start();
  std::vector<Fase> fasi;

  // 1. Quotes.
  QList<qint64> preventivi;
  t.start();
  for (int k = 0; k < n; ++k) {
    const qint64 id = Preventivo(dm, k);
    if (id <= 0) return Fallito("a quote was not saved");
    preventivi << id;
  }
  Fase fase{"quotes saved", Secondi(t), 0, "bare insert of heads and rows"};
  QList<Tabella> tabelle;
  if (!DocumentiDaScrivere(dm.Connessione, "OFF", tabelle) || tabelle[0].perChiave.size() != n)
    return Fallito("the quotes as stored were not read");
  fase.base = InserimentoNudo(copia(modelloArchivio, "PREVENTIVI.FDB"), tabelle);
  tabelle.clear();  // the copy is held no longer than its baseline
  fasi.push_back(fase);
  Stampa(fase);

  // 2. Invoices from the quotes.
  t.restart();
  const QList<qint64> fatture = Fatture(dm, preventivi);
  if (fatture.size() != n) return Fallito("not every quote became an invoice");
  fase = {"invoices from the quotes", Secondi(t), 0, "bare insert of heads and rows"};
  if (!DocumentiDaScrivere(dm.Connessione, "FAT", tabelle) || tabelle[0].perChiave.size() != n) return Fallito("the invoices as stored were not read");
  fase.base = InserimentoNudo(copia(modelloArchivio, "FATTURE.FDB"), tabelle);
  tabelle.clear();
  fasi.push_back(fase);
  Stampa(fase);

  // 3. Their XML, from the list: numbered, deadlines, checked and saved.
  const QString cartellaXml = copie.filePath("xml"), cartellaNuda = copie.filePath("xml_nudo");
  QDir().mkpath(cartellaXml);
  QDir().mkpath(cartellaNuda);
  QStringList elenco;
  for (qint64 id : fatture) elenco << QString::number(id);
  t.restart();
  const QString esitoXml =
      dm.servizio<orv::IFatturaElettronicaElenco>().CreaXml_DocumentiSelezionati(elenco, cartellaXml);
  fase = {"invoices' XML from the list", Secondi(t), 0, "read, libxml2 write and schema check"};
  const QStringList scritti = QDir(cartellaXml).entryList({"*.xml"}, QDir::Files, QDir::Name);
  if (!esitoXml.trimmed().isEmpty() || scritti.size() != n) {
    std::fprintf(stderr, "XML: %lld files; %s\n", qlonglong(scritti.size()), qPrintable(esitoXml.left(400)));
    return Fallito("the XML files");
  }
  double soloScrittura = 0;
  {
    std::array<Lettura, 2> letture{Lettura{QSqlQuery(dm.Connessione)}, Lettura{QSqlQuery(dm.Connessione)}};
    const char* const tabelle[][2] = {{"DOCT", " where PROGRESSIVO = ?"}, {"DOCD", " where RIFTESTA = ? order by NRIGA"}};
    for (int k = 0; k < 2; ++k) {
      const QStringList colonne = Colonne(dm.Connessione, tabelle[k][0]);
      letture[k].colonne = colonne.size();
      letture[k].q.setForwardOnly(true);
      if (!letture[k].q.prepare("select " + Elenco(colonne) + " from " + tabelle[k][0] + tabelle[k][1]))
        return Fallito("the baseline's statements");
    }
    // Each text parsed outside the time, one at a time: two thousand trees held at once would
    // be the benchmark's memory, not the program's.
    for (const bool valida : {false, true}) {
      double secondi = 0;
      for (int k = 0; k < n; ++k) {
        QFile file(QDir(cartellaXml).filePath(scritti[k]));
        if (!file.open(QIODevice::ReadOnly)) return Fallito("an XML file could not be read");
        const QByteArray testo = file.readAll();
        const std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> albero(
            xmlReadMemory(testo.constData(), int(testo.size()), "fattura.xml", nullptr, XML_PARSE_NONET), xmlFreeDoc);
        if (!albero) return Fallito("an XML file could not be parsed");
        t.restart();
        if (!XmlNudo(letture, fatture[k], albero.get(), valida, QDir(cartellaNuda).filePath(scritti[k])))
          return Fallito("the baseline's XML");
        secondi += Secondi(t);
      }
      (valida ? fase.base : soloScrittura) = secondi;
    }
  }
  fasi.push_back(fase);
  Stampa(fase);

  // 4. The month's first note imported and transferred to the accounting program.
  const QDate fine = Mese.addMonths(1).addDays(-1);
  t.restart();
  int registrate = 0;
  {
    dm.ImportaPN(Mese, fine, 0, QString(), 0);
    orv::BrogliaccioPN pn(dm);
    pn.Periodo.clear();
    pn.Anno.clear();
    if (!pn.Query()) return Fallito("the first note");
    pn.Seleziona(1);
    pn.DopoContabilizza = [&registrate](qint64, int r, const QString&) { registrate += r > 0; };
    pn.TrasferimentoAutomatico();
    dm.Lancia_DLL_Ludrafin(QString(), "Finalizza", QVariantList{0}, nullptr);
  }
  fase = {"first note posted to accounting", Secondi(t), 0, "bare insert of the journal rows"};
  if (registrate != n) {
    std::fprintf(stderr, "posted %d of %d: %s\n", registrate, n, qPrintable(silenziosa.testi().join(" | ").left(400)));
    return Fallito("the posting");
  }
  {
    QList<Tabella> registrazioni = {{"REGISTRAZIONI", {}, {}}, {"FATT", {}, {}}};
    if (!Leggi(tdm.Conn(), registrazioni[0], "DATA between ? and ?", "NREG", {Mese, fine}) ||
        !Leggi(tdm.Conn(), registrazioni[1],
               "NREG in (select NREG from REGISTRAZIONI where DATA between ? and ?)", "NREG", {Mese, fine}))
      return Fallito("the journal rows as stored were not read");
    fase.base = InserimentoNudo(copia(modelloContabile, "CONTABILE.FDB"), registrazioni);
  }
  fasi.push_back(fase);
  Stampa(fase);

  // 5. The RiBa batch of the deadlines and its bank file.
  orv::Scadenzario s(dm);
  const QString flusso = copie.filePath("riba.txt");
  QString codice;
  int effetti = 0;
  t.restart();
  {
    s.oggi = s.riba.oggi = fine;
    s.Inizializza(0, QString(), 0, false);
    s.filtri.perData = true;
    s.filtri.dal = Mese;
    s.filtri.al = Mese.addMonths(3);
    s.filtri.passive = false;
    s.riba.DataDalRiba = fine;
    if (!s.riba.PreparaQueryRiba() || !s.riba.Nuova()) return Fallito("a new RiBa batch");
    s.riba.TRiba.SetValue("CCINTERESSATO", "BANCA1");
    if (!s.riba.Salva()) return Fallito("the RiBa batch was not saved");
    codice = s.riba.Corrente();
    QString errore;
    if (!s.PreparaQuery(&errore)) {
      std::fprintf(stderr, "deadlines: %s\n", qPrintable(errore));
      return Fallito("the deadlines");
    }
    s.Seleziona(0);
    silenziosa.risposte = {100};
    if (!s.Fissa(1)) return Fallito("the deadlines were not put in the batch");
    const orv::EsitoFlusso e = orv::CreaFlussoRiba(dm.Connessione, codice, flusso, false, fine);
    if (!e.scritto) return Fallito("the bank file was not written");
    effetti = e.effetti;
  }
  fase = {"RiBa batch and bank file", Secondi(t), 0, "effects read and padded by hand"};
  if (effetti != n) {
    std::fprintf(stderr, "RiBa: %d effects of %d\n", effetti, n);
    return Fallito("the bank file's effects");
  }
  t.restart();
  if (!orv::bench::FlussoRibaNudo(dm.Connessione, codice, false, copie.filePath("riba_nudo.txt"))) return Fallito("the baseline's bank file");
  fase.base = Secondi(t);
  fasi.push_back(fase);
  Stampa(fase);

  // 6. The month's VAT settlement.
  orv::contabilita::Liquidazione liquidazione;
  t.restart();
  {
    orv::contabilita::PeriodoScelto p{QString::number(Mese.year()), QString::number(Mese.month()),
                                      QString::number(Mese.month())};
    liquidazione = orv::contabilita::ChiusuraIVA(tdm, p, "M", Mese.month(), 0);
  }
  fase = {"VAT settlement of the month", Secondi(t), 0, "one SQL sum"};
  double sommaIva = -1;
  t.restart();
  {
    QSqlQuery q(tdm.Conn());
    q.setForwardOnly(true);
    // A registration has several rows that carry the invoice flag: its VAT lines count once.
    if (!q.prepare("SELECT SUM(F.IVA) FROM (SELECT DISTINCT NREG FROM REGISTRAZIONI WHERE DATA BETWEEN ? AND ? "
                   "AND FATTURA = 'S') R JOIN FATT F ON F.NREG = R.NREG AND F.ANNOREG = ?"))
      return Fallito("the settlement's SQL sum");
    q.addBindValue(Mese);
    q.addBindValue(fine);
    q.addBindValue(QString::number(Mese.year()));
    if (q.exec() && q.next()) sommaIva = q.value(0).toDouble();
  }
  fase.base = Secondi(t);
  fasi.push_back(fase);
  Stampa(fase);
  const double conBasi = Secondi(mese);
  double totale = 0;
  for (const Fase& f : fasi) totale += f.secondi;
  if (qAbs(liquidazione.totali.IVAVendite - sommaIva) > 0.005) {
    std::fprintf(stderr, "settlement sales VAT %.2f, the sum of the VAT lines %.2f\n",
                 liquidazione.totali.IVAVendite, sommaIva);
    return Fallito("the settlement");
  }

  std::printf("\nload average %s at the end; %d documents of %d rows, month %s\n", qPrintable(orv::bench::carico()),
              n, RighePerDocumento, qPrintable(Mese.toString("MM/yyyy")));
  bool entro = true;
  for (const Fase& f : fasi) {
    Stampa(f);
    entro = entro && f.base > 0 && f.secondi <= 4 * f.base;
  }
  std::printf("  the XML written by libxml2 without the schema check: %.3f s (%.2fx)\n", soloScrittura,
              soloScrittura > 0 ? fasi[2].secondi / soloScrittura : 0);
  std::printf("sales VAT of the settlement %.2f, the same by one SQL sum %.2f\n", liquidazione.totali.IVAVendite,
              sommaIva);
  std::printf("the whole month: %.1f s (target under 600 s); with the baselines %.1f s\n", totale, conBasi);
  std::printf("peak memory: %.1f MB\n", PiccoMemoriaKb() / 1024.0);
  return orv::bench::Piccolo() || (entro && totale < 600) ? 0 : 1;
}
