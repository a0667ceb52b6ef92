/*
 * Supplies the firm's name, address and tax codes, from the accounting settings or, failing those,
 * from the main program's database. Leggi chooses the source, DalProgrammaPrincipale opens a
 * short-lived connection of its own for the second, and Scrivi puts the fields in the settings
 * held by TDM.
 */
#include "accounting/core/IntestazioneDitta.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

#include "accounting/core/TDM.h"
#include "core/config/Configurazione.h"
#include "platform/ConnessioneFb.h"
#include "platform/IniFile.h"
#include "platform/Percorsi.h"

namespace orv::contabilita {

IntestazioneDitta IntestazioneDitta::Leggi(const TDM& dm) {
  auto v = [&dm](const char* chiave) { return dm.ReadStringIniFile("Default", chiave, QString()); };
  // The values are matched by position, so their order must follow the members' declaration. The
  // same holds for the row read from PARAMETRI.
  IntestazioneDitta d{v("Ragione"), v("Indirizzo"), v("Cap"),          v("Citta"),
                      v("Provincia"), v("PartitaIVA"), v("CodiceFiscale")};
  // The fallback is all or nothing: one filled field is enough to keep the accounting's header,
  // with its other fields blank.
  return d.Vuota() ? DalProgrammaPrincipale(dm.cartellaProgramma()) : d;
}

bool IntestazioneDitta::Vuota() const {
  // Fields holding only spaces count as empty.
  for (const QString* v : {&Ragione, &Indirizzo, &CAP, &Citta, &Provincia, &PartitaIVA, &CodiceFiscale})
    if (!v->trimmed().isEmpty()) return false;
  return true;
}

IntestazioneDitta IntestazioneDitta::DalProgrammaPrincipale(const QString& cartellaProgramma) {
  IniFile ini(trovaFile(cartellaProgramma, cfg::FileConfigurazione));
  if (!ini.carica()) return {};
  // Generale's connection keys, then the main section's own.
  ParametriDb p;
  // Archivio comes second, so its value wins for a key found in both sections.
  for (const char* sezione : {cfg::Generale, "Archivio"})
    for (const QString& riga : ini.righeSezione(sezione)) {
      const int uguale = int(riga.indexOf(u'='));
      // Lines without "=" or with nothing before it are skipped.
      if (uguale > 0) p.imposta(riga.left(uguale).trimmed(), riga.mid(uguale + 1).trimmed());
    }
  if (p.valore(cfg::Database).isEmpty())
    p.imposta(cfg::Database, QDir(cartellaProgramma).filePath(QStringLiteral("Archivio/OVRK.FDB")));
  DestinazioneDb d = DestinazioneDa(p);
  if (d.utente.isEmpty()) d.utente = QString::fromLatin1(cfg::UtenteAmministratore);
  if (d.password.isEmpty()) d.password = QString::fromLatin1(cfg::PasswordAmministratore);
  d.creaDatabase = false;
  // With an embedded engine a missing file is known in advance, so the empty header is returned
  // before a connection is registered.
  if (d.embedded && !QFileInfo::exists(d.percorso)) return {};
  // The address of a local variable makes the connection name distinct from that of another call
  // running at the same time.
  const QString nome = QStringLiteral("ditta_principale_%1").arg(quintptr(&d), 0, 16);
  IntestazioneDitta ditta;
  {
    // The handle lives in its own block because removeDatabase needs every QSqlDatabase copy of
    // that connection gone.
    QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), nome);
    if (ApriConnessione(c, d).ok) {
      {
        // The query (and its transaction) ends before the detach, or the attachment would stay.
        QSqlQuery q(c);
        // A failed query or an empty table leaves `ditta` empty, the same answer as a connection
        // that does not open.
        if (q.exec(QStringLiteral("SELECT FIRST 1 RAGSOC, INDIRIZZO, CAP, CITTA, PROV, PIVA, "
                                  "CFISC FROM PARAMETRI")) &&
            q.next()) {
          auto t = [&q](int i) { return q.value(i).toString().trimmed(); };
          ditta = {t(0), t(1), t(2), t(3), t(4), t(5), t(6)};
        }
      }
      c.close();
    }
  }
  QSqlDatabase::removeDatabase(nome);
  return ditta;
}

// Empty fields are written too, so clearing one in the window replaces its old value.
void IntestazioneDitta::Scrivi(TDM& dm) const {
  dm.WriteStringIniFile("Default", "Ragione", Ragione);
  dm.WriteStringIniFile("Default", "Indirizzo", Indirizzo);
  dm.WriteStringIniFile("Default", "Cap", CAP);
  dm.WriteStringIniFile("Default", "Citta", Citta);
  dm.WriteStringIniFile("Default", "Provincia", Provincia);
  dm.WriteStringIniFile("Default", "PartitaIVA", PartitaIVA);
  dm.WriteStringIniFile("Default", "CodiceFiscale", CodiceFiscale);
}

}  // namespace orv::contabilita
