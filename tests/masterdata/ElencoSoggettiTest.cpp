// The subject list's rules without its window, on a copy of the current database: the search,
// the kinds and deleted rows, "Cancella", "Nuovo", the picker's answer, and the bulk commands.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>

#include "jobs/TemplateDocumenti.h"
#include "masterdata/subjects/ElencoSoggetti.h"
#include "platform/FormatoItaliano.h"
#include "tests/masterdata/SupportoSoggetti.h"

namespace {

using orv::ElencoSoggetti;

// Checks the subject list without its window. Subjects and their extra addresses are rows of the
// same table; a search loads them into TMemSoggetti and TMemIndi, and the commands then act on ids
// or on ticked rows. Questions take their answers from interazione.risposte, where 100 accepts and
// 101 declines, and dialogs from dialoghi->risposte. A dialog with no answer left counts as
// cancelled, which several tests rely on. Most commands are checked in the database, and some also
// in the loaded row.
class ElencoSog : public orv::test::SuSoggetti {
 protected:
  // Registered for every test because the privacy notices are stored and read back as document
  // templates. Ownership passes to dm.
  ElencoSog() { dm.registra<orv::ITemplateDocumenti>(std::make_unique<orv::TemplateDocumenti>(dm)); }
  // Reads the rows by index and leaves the cursor where it was, which matters because tests check
  // the current row right after calling it. The ids are sorted, so expected lists must be written
  // in ascending order.
  QList<qint64> Caricati(ElencoSoggetti& e) {
    QList<qint64> r;
    orv::MemTable& t = e.TMemSoggetti();
    for (int k = 0; k < t.RecordCount(); ++k) r << t.ValoreRiga(k, t.FindField("PROGRESSIVO")).toLongLong();
    std::sort(r.begin(), r.end());
    return r;
  }
};

TEST_F(ElencoSog, RicercaPerContenutoEPerId) {
  // Sets the next id to 4071, so that one subject matches the search by its id alone and the
  // others by name, phone or code.
  Esegui("set generator GEN_SOGGETTI_ID to 4070");
  const qint64 id4071 = Soggetto("C", "BIANCHI");
  ASSERT_EQ(id4071, 4071);
  const qint64 nome = Soggetto("C", "ROSSI 4071 SRL");
  // The phone holds 4071 inside 40719, after a blank, so it is found only by a match anywhere in
  // the text.
  const qint64 telefono = Soggetto("F", "VERDI", 0, "TELEF2", {"0424 40719"});
  const qint64 codice = Soggetto("C", "NERI", 0, "IDENTIFICATIVO", {"x4071y"});
  Soggetto("C", "ALTRO");
  Soggetto("R", "CORRIERE 4071");  // a kind not ticked
  ElencoSoggetti e(dm);
  e.filtri.cerca = " 4071 ";
  ASSERT_TRUE(e.BQueryClick());
  EXPECT_EQ(Caricati(e), (QList<qint64>{id4071, nome, telefono, codice}));
  // A name: no id condition, the cursor on the first name beginning with it.
  e.filtri.cerca = "rossi";
  ASSERT_TRUE(e.BQueryClick());
  EXPECT_EQ(Caricati(e), QList<qint64>{nome});
  EXPECT_EQ(e.TMemSoggetti().Value("PROGRESSIVO").toLongLong(), nome);
  EXPECT_EQ(e.TMemSoggetti().Value("INIZIALE").toString(), "R");
}

TEST_F(ElencoSog, CancellatiSoloConLaCasellaELaCancellazioneMarcaGliIndirizzi) {
  const qint64 vivo = Soggetto("C", "VIVO");
  const qint64 nullo = Soggetto("C", "NULLO");
  // A null mark is not the same as N: this subject stays hidden until the deleted rows are asked
  // for.
  Esegui("update SOGGETTI set CANCELLATO=null where PROGRESSIVO=?", {nullo});
  // The third argument is the parent's id, which makes this row an address of vivo. It is loaded
  // into the address table and not counted among the subjects.
  const qint64 indirizzo = Soggetto("C", "VIVO", vivo, "INDIRIZZO", {"VIA 1"});
  ElencoSoggetti e(dm);
  ASSERT_TRUE(e.BQueryClick());
  EXPECT_EQ(Caricati(e), QList<qint64>{vivo});
  EXPECT_EQ(e.TMemIndi().RecordCount(), 1);
  // The box adds the deleted rows to the live ones; it does not switch to showing them alone.
  e.filtri.cancellati = true;
  ASSERT_TRUE(e.BQueryClick());
  EXPECT_EQ(Caricati(e), (QList<qint64>{vivo, nullo}));
  // Declined: nothing; accepted: the subject and its addresses, then restored.
  e.filtri.cancellati = false;
  ASSERT_TRUE(e.BQueryClick());
  interazione.risposte = {101};
  EXPECT_FALSE(e.Cancella(vivo));
  EXPECT_EQ(Colonna(vivo, "CANCELLATO").toString(), "N");
  interazione.risposte = {100};
  ASSERT_TRUE(e.Cancella(vivo));
  EXPECT_EQ(Colonna(vivo, "CANCELLATO").toString(), "S");
  EXPECT_EQ(Colonna(indirizzo, "CANCELLATO").toString(), "S");
  // Deleting turns the box on by itself and puts the cursor back on the subject; otherwise the row
  // would vanish and could not be restored from the list.
  EXPECT_TRUE(e.filtri.cancellati) << "the row stays visible";
  EXPECT_EQ(e.TMemSoggetti().Value("PROGRESSIVO").toLongLong(), vivo);
  // The same command on a subject already deleted restores it, together with its addresses.
  interazione.risposte = {100};
  ASSERT_TRUE(e.Cancella(vivo));
  EXPECT_EQ(Colonna(indirizzo, "CANCELLATO").toString(), "N");
}

TEST_F(ElencoSog, NuovoChiedeIlTipoSoloConPiuCaselle) {
  ElencoSoggetti e(dm);
  // With a single kind ticked the answer is known, so no dialog is opened.
  e.SettaChi(true, false, false, false, false, false);
  EXPECT_EQ(e.TipoNuovo(), "CLIENTE");
  EXPECT_TRUE(dialoghi->chiesti.isEmpty());
  e.SettaChi(true, true, false, false, false, false);
  // The answer is a position counted from 0. Position 2 gives R although only two kinds are
  // ticked, so the dialog offers more than the ticked ones.
  dialoghi->risposte = {{1, QVariantList{2}}};
  EXPECT_EQ(e.TipoNuovo(), "R");
  ASSERT_EQ(dialoghi->chiesti.size(), 1);
  EXPECT_EQ(dialoghi->chiesti.first().capt, "Nuovo soggetto:");
  // The queued answer was used up by the call above, so this dialog is cancelled and the kind
  // comes back empty.
  EXPECT_EQ(e.TipoNuovo(), "") << "cancelled";
}

TEST_F(ElencoSog, IlSelettoreOffreGliIndirizziEUnisceLaRiga) {
  // The payment code differs between the subject, P1, and its first address, ZZ, so the merged
  // answer shows which of the two was kept.
  const qint64 s = Soggetto("C", "ROSSI", 0, "PAG, INDIRIZZO, PROV", {"P1", "VIA SEDE", "TV"});
  const qint64 a1 = Soggetto("C", "ROSSI", s, "INDIRIZZO, PROV, PAG", {"VIA UNO", "PD", "ZZ"});
  Soggetto("C", "ROSSI", s, "INDIRIZZO, PROV", {"VIA DUE", "VR"});
  const qint64 morto = Soggetto("C", "ROSSI", s, "INDIRIZZO", {"VIA MORTA"});
  Esegui("update SOGGETTI set CANCELLATO='S' where PROGRESSIVO=?", {morto});
  ElencoSoggetti e(dm);
  e.modale = true;
  // Position 0 is the main seat, so 1 is the first extra address.
  dialoghi->risposte = {{1, QVariantList{1}}};
  EXPECT_EQ(e.Scegli(s), 6);
  ASSERT_EQ(dialoghi->chiesti.size(), 1);
  const orv::RichiestaDialogs& r = dialoghi->chiesti.first();
  EXPECT_EQ(r.capt, "Scelta indirizzo multiplo");
  // The seat comes first, then the live addresses with their province in brackets. The deleted one
  // is missing, so positions count only what is offered.
  EXPECT_EQ(r.lista_input.toStringList(),
            (QStringList{"SEDE", "INDIRIZZO AGGIUNTIVO  -  VIA UNO (PD)", "INDIRIZZO AGGIUNTIVO  -  VIA DUE (VR)"}));
  QVariant valori;
  dm.GetSoggettoFromXMLSoggetti(valori, dm.RisultatoModale.toString());
  const QString xml = dm.RisultatoModale.toString();
  EXPECT_TRUE(xml.contains("<SOGGETTI>")) << xml.left(60).toStdString();
  // The answer is a merge: street and id come from the chosen address, while the payment terms
  // stay those of the subject, P1 and not ZZ.
  EXPECT_TRUE(xml.contains("<INDIRIZZO>VIA UNO</INDIRIZZO>"));
  EXPECT_TRUE(xml.contains("<PAG>P1</PAG>")) << "the subject's conditions";
  EXPECT_TRUE(xml.contains(QString("<PROGRESSIVO>%1</PROGRESSIVO>").arg(a1)));
  // The first choice is the subject itself; cancelling answers 7.
  dialoghi->risposte = {{1, QVariantList{0}}};
  EXPECT_EQ(e.Scegli(s), 6);
  EXPECT_TRUE(dm.RisultatoModale.toString().contains("<INDIRIZZO>VIA SEDE</INDIRIZZO>"));
  EXPECT_EQ(e.Scegli(s), 7);
  // All addresses deleted: the subject at once.
  const qint64 solo = Soggetto("C", "SOLO");
  // The inner call creates an address of solo, and the statement then marks that address deleted.
  // No live address is left to choose from.
  Esegui("update SOGGETTI set CANCELLATO='S' where PROGRESSIVO=?", {Soggetto("C", "SOLO", solo)});
  dialoghi->chiesti.clear();
  EXPECT_EQ(e.Scegli(solo), 6);
  EXPECT_TRUE(dialoghi->chiesti.isEmpty());
  // Starting from an address there is nothing to ask, and the answer carries that address's
  // street.
  EXPECT_EQ(e.ScegliIndirizzo(a1), 6);
  EXPECT_TRUE(dm.RisultatoModale.toString().contains("<INDIRIZZO>VIA UNO</INDIRIZZO>"));
}

TEST_F(ElencoSog, ControlloMassivoSelezionaGliItalianiErrati) {
  struct Caso {
    const char* nome;
    const char* nazione;
    const char* piva;
    const char* cf;
    bool selezionato;
  };
  // An eleven-digit number ends in a check digit. For 0123456789 the odd positions add up to 20,
  // and the even ones, doubled and less 9 when above 9, to 23; 43 needs 7 to reach 50, so the
  // number ending in 7 is right and the one ending in 0 is wrong. A blank country counts as
  // Italian, a foreign one is skipped, and empty codes are no error. The tax code may be the same
  // eleven digits or the personal form, whose last letter is a check too.
  const Caso casi[] = {
      {"PIVA ERRATA", "IT", "01234567890", "", true},
      {"ESTERO", "DE", "01234567890", "XX", false},
      {"TUTTO GIUSTO", "", "01234567897", "01234567897", false},
      {"CF ERRATO", "", "01234567897", "RSSMRA80A01H501X", true},
      {"CF GIUSTO", "IT", "", "RSSMRA80A01H501U", false},
      {"VUOTO", "", "", "", false},
  };
  QHash<qint64, bool> attesi;
  for (const Caso& c : casi)
    attesi[Soggetto("C", c.nome, 0, "NAZIONE, PIVA, CFISC", {c.nazione, c.piva, c.cf})] = c.selezionato;
  ElencoSoggetti e(dm);
  ASSERT_TRUE(e.BQueryClick());
  // Ticks one subject before the check, which must replace earlier ticks and not add to them.
  // QHash has no fixed order, so which subject it is may vary from run to run.
  e.Spunta(attesi.keys().first(), true);
  interazione.risposte = {100};
  ASSERT_TRUE(e.ControlloMassivo());
  orv::MemTable& t = e.TMemSoggetti();
  for (int k = 0; k < t.RecordCount(); ++k) {
    const qint64 id = t.ValoreRiga(k, t.FindField("PROGRESSIVO")).toLongLong();
    // value gives false for an id that is not in the table, so an unexpected row would have to be
    // unticked.
    EXPECT_EQ(t.ValoreRiga(k, t.FindField("SELEZIONATO")).toString() == "S", attesi.value(id))
        << t.ValoreRiga(k, t.FindField("RAGSOC")).toString().toStdString();
  }
  // Two subjects are wrong, one for each kind of number, whatever was ticked beforehand.
  EXPECT_EQ(e.TestoSelezionati(), " Selezionati: 2");
}

TEST_F(ElencoSog, PrivacyModuloInviatoEInformativeNumerate) {
  const qint64 a = Soggetto("C", "A");
  const qint64 b = Soggetto("C", "B");
  ElencoSoggetti e(dm);
  ASSERT_TRUE(e.BQueryClick());
  // Nothing selected: the two messages, nothing written.
  EXPECT_FALSE(e.Privacy(2, QString()));
  EXPECT_EQ(Messaggi(), (QStringList{orv::MsgNessunSoggettoSelezionato, orv::MsgNessunSoggettoComando}));
  e.Spunta(a, true);
  // Both subjects were created alike, so b's value also serves as the starting value for a.
  const QString prima = Colonna(b, "PRIVACY").toString();
  // Declining the date changes nothing.
  interazione.risposte = {100};
  EXPECT_FALSE(e.Privacy(2, QString()));
  EXPECT_EQ(Colonna(a, "PRIVACY").toString(), prima);
  interazione.risposte = {100};
  // The command first asks for confirmation and then for the date, and needs both answers before
  // it writes.
  dialoghi->risposte = {{1, QVariantList{QDate(2024, 3, 9)}}};
  ASSERT_TRUE(e.Privacy(2, QString()));
  EXPECT_EQ(Colonna(a, "PRIVACY").toString(), "I");
  EXPECT_EQ(Colonna(a, "DATAPRIVACY").toString(), "09/03/2024");
  // The unticked subject must keep its value, since only ticked rows are written.
  EXPECT_EQ(Colonna(b, "PRIVACY").toString(), prima);
  // The loaded row is updated along with the database, so the grid is right without a new search.
  ASSERT_TRUE(e.TMemSoggetti().Locate("PROGRESSIVO", a));
  EXPECT_EQ(e.TMemSoggetti().Value("PRIVACY").toString(), "I");
  EXPECT_EQ(e.TMemSoggetti().Value("DATAPRIVACY").toDate(), QDate(2024, 3, 9));
  interazione.risposte = {100};
  dialoghi->risposte = {{1, QVariantList{QDate(2024, 4, 1)}}};
  // Command 3 sets R where command 2 set I.
  ASSERT_TRUE(e.Privacy(3, QString()));
  EXPECT_EQ(Colonna(a, "PRIVACY").toString(), "R");

  // Two notices stored: the third is PRIVACY_3.PDF.
  for (const char* n : {"PRIVACY_1.PDF", "PRIVACY_2.PDF"})
    Esegui("insert into MODSTTABELLE (TABELLA, MODULOSTAMPA) values (?, ?)", {n, n});
  const QString pdf = dir.filePath("nuova.pdf");
  QFile f(pdf);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("%PDF-1.4\n%%EOF\n");
  f.close();
  // Keeps the fixture's answered dialogs and overrides only the file choice, which returns a fixed
  // path.
  struct Finestre : orv::test::DialoghiRisposti {
    QString file;
    QString ScegliFileOrigine(const QString&, const QString&, const QString&, const QString&,
                              const QString&) override {
      return file;
    }
  };
  auto finestre = std::make_unique<Finestre>();
  // The path must be set before the object is moved into dm, because the pointer is null
  // afterwards.
  finestre->file = pdf;
  dm.registra<orv::IFinestreDM>(std::move(finestre));
  // The name is the next free number, not the name of the chosen file, nuova.pdf.
  EXPECT_EQ(e.CaricaInformativa(), "PRIVACY_3.PDF");
  EXPECT_TRUE(e.Informative().contains("PRIVACY_3.PDF"));
  // Command 5 removes the named notice, and the list of notices must reflect that at once.
  ASSERT_TRUE(e.Privacy(5, "PRIVACY_3.PDF"));
  EXPECT_FALSE(e.Informative().contains("PRIVACY_3.PDF"));
}

TEST_F(ElencoSog, InvioInformativaSoloAgliIndirizziValidi) {
  const qint64 a = Soggetto("C", "BUONO", 0, "EMAIL", {"buono@esempio.it"});
  const qint64 b = Soggetto("C", "SENZA CHIOCCIOLA", 0, "EMAIL", {"esempio.it"});
  const QString pdf = dir.filePath("informativa.pdf");
  QFile f(pdf);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("%PDF-1.4\n%%EOF\n");
  f.close();
  ASSERT_TRUE(dm.RegistraTemplate("PRIVACY_1.pdf", pdf, false));
  ElencoSoggetti e(dm);
  QStringList destinatari;
  QStringList allegati;
  // Stands in for the mail program and records what it is given; returning 0 counts as sent. Its
  // parameter a hides the outer id of the same name. The checks inside run only if a mail goes
  // out, so the recipients and the attachment are checked again after the call.
  e.inviaPosta = [&](const QString& oggetto, const QString&, const QStringList& a, const QString&, const QString&,
                     const QStringList& d, bool, bool ccn) {
    EXPECT_EQ(oggetto, "Informativa privacy");
    EXPECT_TRUE(ccn);
    destinatari = d;
    allegati = a;
    return 0;
  };
  ASSERT_TRUE(e.BQueryClick());
  e.Spunta(a, true);
  e.Spunta(b, true);
  // value(0) yields an empty name if no notice is stored, where plain indexing would be out of
  // range.
  ASSERT_TRUE(e.Privacy(1, e.Informative().value(0)));
  EXPECT_EQ(allegati.size(), 1);
  // The address without an at sign is dropped and reported by the subject's name, but it does not
  // stop the mail to the others.
  EXPECT_EQ(destinatari, QStringList{"buono@esempio.it"});
  EXPECT_TRUE(Messaggi().contains("Attenzione! EMail non valida.\rSENZA CHIOCCIOLA"));
}

TEST_F(ElencoSog, ValoreAlVoloSuRagioneSociale) {
  const qint64 id = Soggetto("C", "VECCHIO");
  ElencoSoggetti e(dm);
  ASSERT_TRUE(e.BQueryClick());
  EXPECT_TRUE(e.ValoreAlVoloOfferto("RAGSOC", id));
  // The key, the agent, the tick and the joined description are not offered for editing. The last
  // text begins with a valid column name and is still refused, so the name must match as a whole.
  for (const char* c : {"PROGRESSIVO", "AGENTE", "SELEZIONATO", "DESCRPAG", "RAGSOC; drop table X"})
    EXPECT_FALSE(e.ValoreAlVoloOfferto(c, id)) << c;
  dialoghi->risposte = {{1, QVariantList{"NUOVO NOME"}}};
  ASSERT_TRUE(e.ValoreAlVolo("RAGSOC", id));
  EXPECT_EQ(dialoghi->chiesti.first().capt, "Modifica valore al volo");
  // The current value is proposed as the default, so the user edits it and does not start from
  // nothing.
  EXPECT_EQ(dialoghi->chiesti.first().valore_default.toString(), "VECCHIO");
  EXPECT_EQ(Colonna(id, "RAGSOC").toString(), "NUOVO NOME");
  EXPECT_EQ(e.TMemSoggetti().Value("RAGSOC").toString(), "NUOVO NOME");
  // A date that does not read writes nothing; an empty one proposes 01/01/2010.
  dialoghi->risposte = {{1, QVariantList{"31/13/2020"}}};
  EXPECT_FALSE(e.ValoreAlVolo("DATAPRIVACY", id));
  EXPECT_EQ(dialoghi->chiesti.last().valore_default.toDate(), QDate(2010, 1, 1));
  EXPECT_TRUE(Colonna(id, "DATAPRIVACY").toString().isEmpty());
  // Cancelled: nothing.
  EXPECT_FALSE(e.ValoreAlVolo("RAGSOC", id));
  EXPECT_EQ(Colonna(id, "RAGSOC").toString(), "NUOVO NOME");
}

TEST_F(ElencoSog, ZonaEAgenteSuiSoggettiAVideo) {
  // The agent's own base commission, 3.5, is what the subjects must receive later.
  const qint64 agente = Soggetto("A", "AGENTE", 0, "PROVVBASE", {3.5});
  const qint64 a = Soggetto("C", "A", 0, "ZONA", {"NORD"});
  const qint64 b = Soggetto("C", "B", 0, "ZONA", {"SUD"});
  ElencoSoggetti e(dm);
  ASSERT_TRUE(e.BQueryClick());
  dialoghi->risposte = {{1, QVariantList{"EST"}}};
  // Mode 1 asks for the zone and writes it only to the ids given, so b keeps SUD.
  ASSERT_TRUE(e.ImpostaZona(1, {a}));
  EXPECT_EQ(Colonna(a, "ZONA").toString(), "EST");
  EXPECT_EQ(Colonna(b, "ZONA").toString(), "SUD");
  // The list has to accept typed text, since EST is not a zone any subject here already has.
  EXPECT_EQ(dialoghi->chiesti.first().tipo, static_cast<int>(orv::TipoDialogs::ListaModificabile));
  // Mode 0 empties the zone without using an answer; none is queued at this point.
  ASSERT_TRUE(e.ImpostaZona(0, {a, b}));
  EXPECT_EQ(Colonna(b, "ZONA").toString(), "");
  // Assigning an agent also copies the agent's base commission. Assigning 0 below has to clear
  // both, or b would keep a commission with no agent.
  ASSERT_TRUE(e.ImpostaAgente(agente, {a, b}));
  EXPECT_EQ(Colonna(b, "AGENTE").toLongLong(), agente);
  EXPECT_DOUBLE_EQ(Colonna(b, "PROVVBASE").toDouble(), 3.5);
  ASSERT_TRUE(e.ImpostaAgente(0, {b}));
  EXPECT_EQ(Colonna(b, "AGENTE").toLongLong(), 0);
  EXPECT_DOUBLE_EQ(Colonna(b, "PROVVBASE").toDouble(), 0);
  EXPECT_EQ(e.Agenti().size(), 1);
}

TEST_F(ElencoSog, IlFiltroDellUtenteRestaUnaCondizioneSalvata) {
  Soggetto("C", "MILANO", 0, "PROV", {"MI"});
  const qint64 tv = Soggetto("C", "TREVISO", 0, "PROV", {"TV"});
  // The saved condition starts with its own "and" and uses the alias S, so it is joined to the
  // statement as it stands.
  Utente("FILTRO_CLI", "and S.PROV='TV'");
  ElencoSoggetti e(dm);
  // The search text is bound, never part of the statement.
  e.filtri.cerca = "' or 1=1 --";
  ASSERT_TRUE(e.BQueryClick());
  EXPECT_EQ(e.TMemSoggetti().RecordCount(), 0);
  // With an empty search the user's condition still applies, and MILANO stays out.
  e.filtri.cerca.clear();
  ASSERT_TRUE(e.BQueryClick());
  EXPECT_EQ(Caricati(e), QList<qint64>{tv});
}

TEST_F(ElencoSog, SincronizzazioneContattiNellOrdineDelleChiamate) {
  // Links the built library into the program folder, so the list loads it from there. Each call it
  // receives becomes a line in the log file.
  ASSERT_TRUE(QFile::link(QDir(ORV_BIN_DIR).filePath("libDLLGoogleContacts.so"),
                          QDir(dm.Cartella_Programma).filePath("libDLLGoogleContacts.so")));
  const QString registro = dir.filePath("registro.txt");
  // Must be set before the list loads the library, because the expected log already begins with
  // the loading itself.
  qputenv("ORV_REGISTRO_SOSTITUTI", QFile::encodeName(registro));
  // Removes the variable even when an ASSERT leaves the test early, so later tests do not write to
  // this log.
  const auto ripristina = qScopeGuard([] { qunsetenv("ORV_REGISTRO_SOSTITUTI"); });
  const qint64 s = Soggetto("C", "ROSSI", 0, "CATMERC, ZONA, IDGOO, EMAIL", {"ELETTRICI", "NORD", "G-1", "r@x.it"});
  // Five addresses are one or more too many: slot 1 belongs to the subject, so address k goes to
  // slot k + 1, and only the first three are sent.
  for (int k = 1; k <= 5; ++k)
    Soggetto("C", "ROSSI", s, "INDIRIZZO, TELEF", {QString("VIA %1").arg(k), QString("0422 %1").arg(k)});
  ElencoSoggetti e(dm);
  ASSERT_TRUE(e.BQueryClick());
  interazione.risposte = {100};
  ASSERT_TRUE(e.SincronizzaContatti({s}));
  QFile f(registro);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QStringList funzioni;
  QString posta;
  // The second word of a line is the function and everything after it the arguments. Those are
  // taken from the third word to the end because the JSON can contain blanks.
  for (const QString& riga : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)) {
    funzioni << riga.section(' ', 1, 1);
    if (riga.section(' ', 1, 1) == "DO_POST_CONTACT") posta = riga.section(' ', 2);
  }
  // The order is part of the check: the contacts are read first, then the old labels are deleted,
  // the new ones added and read back, and only then is the contact posted.
  EXPECT_EQ(funzioni, (QStringList{"CARICAMENTO", "INIZIALIZZADLLGOOGLECONTACTS", "GETCONTATTI",
                                   "DELETEALLETICHETTE", "ADDEDITETICHETTE", "ADDEDITETICHETTE",
                                   "GETETICHETTE", "DO_POST_CONTACT"}));
  // The posted text holds two parallel arrays, names first and values second, matched by position.
  const QJsonArray argomenti = QJsonDocument::fromJson(posta.toUtf8()).array();
  const QJsonArray nomi = argomenti.at(0).toArray(), valori = argomenti.at(1).toArray();
  // A missing name gives "?", which keeps a field that was not sent apart from one sent empty.
  const auto valore = [&](const QString& n) {
    for (int i = 0; i < nomi.size(); ++i)
      if (nomi.at(i).toString() == n) return valori.at(i).toString();
    return QStringLiteral("?");
  };
  EXPECT_EQ(valore("COMPANY"), "ROSSI");
  EXPECT_EQ(valore("ID"), "G-1");
  EXPECT_EQ(valore("ETICHETTA_1"), "ELETTRICI");
  // Slot 2 holds the first address and slot 4 the third, so the phone in slot 3 is that of VIA 2.
  EXPECT_EQ(valore("INDIRIZZO_2"), "VIA 1");
  EXPECT_EQ(valore("INDIRIZZO_4"), "VIA 3");
  EXPECT_EQ(valore("DENOMINDI_3"), "INDIRIZZO AGGIUNTIVO");
  EXPECT_EQ(valore("TEL1_3"), "0422 2");
  EXPECT_EQ(valore("UPDLOAD_DATE"), orv::formatoData(QDate::currentDate()));
  // Both an empty slot and one that was not sent are accepted; what must not appear is the fourth
  // address.
  const QString quinto = valore("INDIRIZZO_5");
  EXPECT_TRUE(quinto.isEmpty() || quinto == "?") << "slot 5 stays empty";
}

}  // namespace
