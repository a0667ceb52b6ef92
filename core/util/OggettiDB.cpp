/*
 * Builds and runs the structure statements for domains, tables, fields, keys, indexes, generators
 * and procedures. A routine typically normalises and checks its names, looks the object up, and
 * passes the SQL text to `EseguiDDL`, whose refusal comes back as an `EsitoIstruzione`. The
 * routines that accept a snapshot go through the local `Catalogo`, so several calls in a row can
 * share one `FotografiaCatalogo` and see each other's work. A lookup finds nothing both when the
 * object is absent and when the read failed, so `Riuscita()` has to be asked before anything is
 * created on the strength of it.
 */
#include "core/util/OggettiDB.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>

#include "core/util/Query.h"
#include "platform/CatalogoFb.h"
#include "platform/IstruzioniFb.h"

namespace orv {

namespace {

// One domain as `CreaDominio` takes it: `predefinito` is SQL text with its quotes included, and an
// empty one means that no DEFAULT clause is written.
struct Dominio {
  const char* nome;
  const char* tipo;
  const char* predefinito;
};

// `CreaDomini` runs these from top to bottom. Each row goes through `TipoValido` and
// `PredefinitoValido` like any other input, so a new row must fit those patterns or it stops the
// rows after it.
constexpr Dominio kDomini[] = {
    {"BARCODE13", "CHAR(13)", "''"},
    {"CHIAVE_INT", "BIGINT", "0"},
    {"INTERO_STD", "INTEGER", ""},
    {"NUMERI_15_2", "NUMERIC(15,2)", "0"},
    {"NUMERI_15_5", "NUMERIC(15,5)", "0"},
    {"DATA_STD", "DATE", ""},
    {"DATA_TIME_STD", "TIMESTAMP", ""},
    {"FLAG_CHAR", "CHAR(1)", "''"},
    {"SI_NO", "CHAR(1)", "'S'"},
    {"CHIAVE_STR3", "CHAR(3)", "''"},
    {"CHIAVE_STR5", "CHAR(5)", "''"},
    {"STR_5", "VARCHAR(5)", "''"},
    {"STR_15", "VARCHAR(15)", "''"},
    {"STR_25", "VARCHAR(25)", "''"},
    {"STR_50", "VARCHAR(50)", "''"},
    {"STR_70", "VARCHAR(70)", "''"},
    {"STR_100", "VARCHAR(100)", "''"},
    {"STR_250", "VARCHAR(250)", "''"},
    {"STR_INF", "BLOB SUB_TYPE 1 SEGMENT SIZE 80", ""},
    {"PARTITARIO_DOM", "VARCHAR(25)", "''"},
    {"IBAN_DOM", "VARCHAR(27)", "''"},
    {"MOVMAG_TYPE", "CHAR(7)", "'nessuno'"},
    {"FOTO", "BLOB SUB_TYPE 0 SEGMENT SIZE 80", ""},
    {"MYBLOB", "BLOB SUB_TYPE 0 SEGMENT SIZE 80", ""},
};

// The form in which names are compared, checked and noted in the snapshot; a key that skipped this
// step would miss an entry that is there.
QString Normale(const QString& nome) { return nome.trimmed().toUpper(); }

// Upper case then quoted: the same object an unquoted name means, and never SQL text.
QString Quotato(const QString& nome) { return '"' + Normale(nome) + '"'; }
// A name read from the catalogue, exactly as stored.
QString QuotatoEsatto(const QString& nome) {
  // A stored name may be in mixed case or hold a quote, so the case is kept and each inner quote
  // is doubled: `a"b` becomes `"a""b"`.
  return '"' + QString(nome).replace('"', QLatin1String("\"\"")) + '"';
}

// A type is words, sizes and commas; a default is one literal (number, quoted text, NULL or a
// context variable): neither can carry a second statement.
bool TipoValido(const QString& tipo) {
  // Words, at most one bracket with one or two numbers, then words again: NUMERIC(15,2) and BLOB
  // SUB_TYPE 1 SEGMENT SIZE 80 pass, while a quote, a semicolon or a second bracket does not.
  // Being static, the pattern is compiled once.
  static const QRegularExpression valido(QStringLiteral(
      "^[A-Za-z][A-Za-z0-9_ ]*(\\(\\s*\\d+\\s*(,\\s*\\d+\\s*)?\\))?[A-Za-z0-9_ ]*$"));
  return valido.match(tipo.trimmed()).hasMatch();
}

// The whole text must be a single literal, so 0, -1.5 and 'it''s' pass, but 1+1 or a function call
// does not. `AdeguaCampo` also relies on this before it puts a default read from the catalogue
// into an UPDATE.
bool PredefinitoValido(const QString& predefinito) {
  static const QRegularExpression valido(
      QStringLiteral("^(-?\\d+(\\.\\d+)?|'([^']|'')*'|NULL|CURRENT_DATE|CURRENT_TIMESTAMP|CURRENT_TIME)$"),
      QRegularExpression::CaseInsensitiveOption);
  // Empty counts as valid and means "no default", so a caller that needs a value must test for
  // empty as well.
  return predefinito.isEmpty() || valido.match(predefinito.trimmed()).hasMatch();
}

// A column type written in place comes from our own descriptions; it still never ends one
// statement to start another.
bool DefinizioneValida(const QString& definizione) {
  // The semicolon is refused wherever it stands, even inside a quoted default or a CHECK text.
  return !definizione.trimmed().isEmpty() && !definizione.contains(';');
}

// Quoted names, so that a field named like a reserved word (USER) is made as described.
QString ListaQuotata(const QStringList& nomi) {
  // The order given is kept, since it sets the column order of the key or index.
  QStringList out;
  for (const QString& n : nomi) out << Quotato(n);
  return out.join(", ");
}

// Takes both separators and drops empty parts: "a; b,,c" gives A, B, C. A part made only of blanks
// is not dropped; it becomes an empty name, which the later name check refuses.
QStringList ListaCampi(const QString& campi) {
  QStringList out;
  for (const auto& c : QString(campi).replace(';', ',').split(',', Qt::SkipEmptyParts))
    out << Normale(c);
  return out;
}

// An empty list is invalid, not trivially valid; otherwise a key or index would be written with
// nothing between its brackets.
bool TuttiValidi(const QStringList& nomi) {
  if (nomi.isEmpty()) return false;
  for (const auto& n : nomi)
    if (!IdentificatoreValido(n)) return false;
  return true;
}

// `simplified()` puts the refused text on one line, so the error list shows all of it and not just
// its first line.
EsitoIstruzione NomeNonValido(const QString& oggetto) {
  return EsitoIstruzione::Fallita(oggetto.simplified(), QStringLiteral("nome non valido"));
}

EsitoIstruzione LetturaFallita(const CatalogoFb& c) {
  return EsitoIstruzione::Fallita(QStringLiteral("lettura del catalogo"), c.Errore());
}

// What a routine looks things up in: the caller's snapshot when it passed one, kept up to date
// with what the routine makes, otherwise the catalogue itself.
class Catalogo {
 public:
  // The snapshot pointer may be null. It is borrowed, not owned, so it must outlive this object.
  Catalogo(const QSqlDatabase& db, FotografiaCatalogo* foto) : letto_(db), foto_(foto) {}

  // With a snapshot there is no read that could fail, so this is true. Without one it tells how
  // the catalogue reading went, and so is worth asking only after a lookup.
  bool Riuscita() const { return foto_ || letto_.Riuscita(); }
  EsitoIstruzione Fallita() const { return LetturaFallita(letto_); }

  // No value means either "no such field" or "the read failed"; callers tell the two apart with
  // `Riuscita()`.
  std::optional<CampoCatalogo> Campo(const QString& t, const QString& f) {
    if (!foto_) return letto_.Campo(t, f);
    // `constFind` leaves the snapshot as it is, where indexing would add an empty table for every
    // name asked about.
    const auto tab = foto_->tabelle.constFind(t);
    if (tab == foto_->tabelle.cend()) return std::nullopt;
    const auto campo = tab->constFind(f);
    if (campo == tab->cend()) return std::nullopt;
    return *campo;
  }
  int ContaColonne(const QString& t) {
    // A table unknown to the snapshot yields an empty entry and therefore 0, which `Aggiungi`
    // takes as "table still to be made".
    return foto_ ? int(foto_->tabelle.value(t).size()) : letto_.ContaColonne(t);
  }
  bool EsisteVincolo(const QString& n) {
    return foto_ ? foto_->vincoli.contains(n) : letto_.EsisteVincolo(n);
  }
  bool EsisteIndice(const QString& n) {
    return foto_ ? foto_->indici.contains(n) : letto_.EsisteIndice(n);
  }
  bool EsisteGeneratore(const QString& n) {
    return foto_ ? foto_->generatori.contains(n) : letto_.EsisteGeneratore(n);
  }

  // What the routine made, so that the next one finds it. A column typed in place has no
  // domain of ours.
  void Campo(const QString& t, const QString& f, const CampoCatalogo& campo) {
    // Indexing adds the table when it is new. That is what makes `ContaColonne` answer 1 after the
    // first field, so the second field goes in with ALTER TABLE and not with another CREATE TABLE.
    if (foto_) foto_->tabelle[t][f] = campo;
  }
  void Vincolo(const QString& n) {
    if (foto_) foto_->vincoli.insert(n);
  }
  void Indice(const QString& n) {
    if (foto_) foto_->indici.insert(n);
  }
  void Generatore(const QString& n) {
    if (foto_) foto_->generatori.insert(n);
  }

 private:
  CatalogoFb letto_;
  FotografiaCatalogo* foto_;
};

// Keeps the first failure: a routine goes on after one, but answers the one that came first.
void Tieni(EsitoIstruzione& primo, EsitoIstruzione e) {
  // `primo` must start out ok. Later failures are dropped, and a later success does not wipe out
  // an earlier failure.
  if (primo.ok && !e.ok) primo = std::move(e);
}

// A missing field: added to the table, or the table made with it when it has no field yet.
// `dominio` as the catalogue will hold it (empty for a column typed in place).
EsitoIstruzione Aggiungi(const QSqlDatabase& db, Catalogo& c, const QString& t, const QString& f,
                         const QString& tipo, const QString& dominio, bool nonNullo) {
  const int campi = c.ContaColonne(t);
  // Has to come before the choice below: a failed count must not be read as 0 columns, which would
  // lead to CREATE TABLE on a table that may exist.
  if (!c.Riuscita()) return c.Fallita();
  const QString campo = Quotato(f) + ' ' + tipo;
  EsitoIstruzione e = campi > 0 ? EseguiDDL(db, "ALTER TABLE " + Quotato(t) + " ADD " + campo)
                                : EseguiDDL(db, "CREATE TABLE " + Quotato(t) + " (" + campo + ")");
  // Noted only once the engine has accepted it, so the snapshot does not run ahead of the
  // database.
  if (e) c.Campo(t, f, CampoCatalogo{dominio, nonNullo, QString()});
  return e;
}

// Shared by primary keys and unique constraints, which differ only in `tipo`. The match is by
// constraint name alone: when the name is found the answer is ok, even if that constraint covers
// other fields.
EsitoIstruzione CreaVincolo(const QSqlDatabase& db, const QString& tabella, const QString& nome,
                            const QString& campi, const char* tipo, FotografiaCatalogo* foto) {
  const QString t = Normale(tabella);
  const QString n = Normale(nome);
  const QStringList lista = ListaCampi(campi);
  if (!TuttiValidi({t, n}) || !TuttiValidi(lista))
    return NomeNonValido(tabella + ' ' + nome + " (" + campi + ')');
  Catalogo c(db, foto);
  if (c.EsisteVincolo(n)) return {};
  // Asked after the lookup, because "not found" is also what a failed read gives.
  if (!c.Riuscita()) return c.Fallita();
  EsitoIstruzione e = EseguiDDL(db, "ALTER TABLE " + Quotato(t) + " ADD CONSTRAINT " + Quotato(n) +
                                        ' ' + tipo + " (" + ListaQuotata(lista) + ")");
  if (e) c.Vincolo(n);
  return e;
}

}  // namespace

QString RigaErrore(const QString& primaRiga, const QString& messaggio) {
  // The line is closed here when the message is blank, so no empty brackets are added.
  QString riga = "Errore: " + primaRiga;
  if (messaggio.trimmed().isEmpty()) return riga;
  QString testo = messaggio.trimmed();
  // The pair goes first: replacing '\n' and '\r' singly would turn one Windows line break into two
  // separators. "a\r\nb" gives "a - b".
  testo.replace(QLatin1String("\r\n"), QLatin1String(" - "));
  testo.replace('\n', QLatin1String(" - "));
  testo.replace('\r', QLatin1String(" - "));
  return riga + " [" + testo + "]";
}

// Takes the first line that is not blank, because the trigger and procedure texts of
// `CreaGeneratore` begin with an empty line and would otherwise show nothing after "Errore: ".
QString EsitoIstruzione::RigaErrore() const {
  QString prima;
  for (const QString& r : istruzione.split('\n'))
    if (!r.trimmed().isEmpty()) {
      prima = r;
      break;
    }
  // Splitting at '\n' leaves the '\r' of a Windows line break at the end of the line.
  if (prima.endsWith('\r')) prima.chop(1);
  // The `orv::` is needed: inside the method the plain name finds the member, which takes no
  // arguments.
  return orv::RigaErrore(prima, messaggio);
}

EsitoIstruzione EseguiDDL(const QSqlDatabase& db, const QString& sql) {
  QString errore;
  if (EseguiControllato(db, sql, {}, &errore)) return {};
  // A failure is given a text even when the driver supplies none, so the error line still has a
  // reason in brackets.
  if (errore.trimmed().isEmpty()) errore = QStringLiteral("istruzione rifiutata");
  return EsitoIstruzione::Fallita(sql, errore);
}

bool EsisteDominio(const QSqlDatabase& db, const QString& nome) {
  return CatalogoFb(db).EsisteDominio(Normale(nome));
}

// Does one of two things after the checks: CREATE DOMAIN with the optional default, or ALTER
// DOMAIN on an existing one. The ALTER is sent without comparing types first, so it runs on every
// call. The name is written unquoted, which works because it has been checked and upper-cased.
EsitoIstruzione CreaDominio(const QSqlDatabase& db, const QString& nome, const QString& tipo,
                            const QString& predefinito) {
  const QString n = Normale(nome);
  if (!IdentificatoreValido(n) || !TipoValido(tipo) || !PredefinitoValido(predefinito))
    return NomeNonValido("DOMAIN " + nome + ' ' + tipo + ' ' + predefinito);
  if (EsisteDominio(db, n)) {
    // An existing domain keeps its default; its type is realigned, BLOBs left alone.
    if (tipo.contains("BLOB", Qt::CaseInsensitive)) return {};
    return EseguiDDL(db, "ALTER DOMAIN " + n + " TYPE " + tipo);
  }
  QString sql = "CREATE DOMAIN " + n + " AS " + tipo;
  if (!predefinito.isEmpty()) sql += " DEFAULT " + predefinito;
  return EseguiDDL(db, sql);
}

// Can be run again after a failure: domains already made take the ALTER path (BLOBs are skipped)
// and the rest are created.
EsitoIstruzione CreaDomini(const QSqlDatabase& db, bool soloStr15) {
  if (soloStr15) return CreaDominio(db, "STR_15", "VARCHAR(15)", "''");
  for (const auto& d : kDomini) {
    EsitoIstruzione e = CreaDominio(db, d.nome, d.tipo, d.predefinito);
    if (!e) return e;
  }
  return {};
}

// Does not look the table up first, so a table that already exists comes back as the engine's
// refusal. The snapshot is only written to here, not consulted.
EsitoIstruzione CreaTabella(const QSqlDatabase& db, const QString& tabella,
                            const QList<CampoTabella>& campi, FotografiaCatalogo* catalogo) {
  if (!IdentificatoreValido(Normale(tabella)) || campi.isEmpty())
    return NomeNonValido("TABLE " + tabella);
  QStringList definizioni;
  // Every field is checked before anything runs, so one bad name leaves the database untouched.
  // With `tipoColonna` the text in `dominio` is a column type written out; otherwise it must be a
  // plain domain name.
  for (const CampoTabella& c : campi) {
    const QString tipo = QString::fromUtf8(c.dominio);
    if (!IdentificatoreValido(Normale(c.nome)) ||
        !(c.tipoColonna ? DefinizioneValida(tipo) : IdentificatoreValido(Normale(tipo))))
      return NomeNonValido(tabella + '.' + c.nome + ' ' + tipo);
    definizioni << Quotato(c.nome) + ' ' + tipo + (c.nonNullo ? " NOT NULL" : "");
  }
  EsitoIstruzione e =
      EseguiDDL(db, "CREATE TABLE " + Quotato(tabella) + " (" + definizioni.join(", ") + ")");
  if (e) {
    // The fields are noted under normalised names, and a column with a written-out type gets an
    // empty domain, as in `Aggiungi`.
    Catalogo fatto(db, catalogo);
    for (const CampoTabella& c : campi)
      fatto.Campo(Normale(tabella), Normale(c.nome),
                  CampoCatalogo{c.tipoColonna ? QString() : Normale(QString::fromUtf8(c.dominio)),
                                c.nonNullo, QString()});
  }
  return e;
}

// Answers true when in doubt (bad name, refused query), because true is what keeps `AdeguaCampo`
// from setting NOT NULL unchecked.
bool CampoConNulli(const QSqlDatabase& db, const QString& tabella, const QString& campo) {
  const QString t = Normale(tabella);
  const QString f = Normale(campo);
  if (!TuttiValidi({t, f})) return true;
  QSqlQuery n(db);
  n.setForwardOnly(true);
  // `first 1` stops at the first null found, so the rows are not counted.
  return !n.exec("select first 1 1 from " + Quotato(t) + " where " + Quotato(f) + " is null") ||
         n.next();
}

// Works in a fixed order: domain first, then nulls, then the NOT NULL flag. Say a nullable field
// on INTERO_STD has a stored default of 0 and one null row, and CHIAVE_INT not null is asked: it
// sends TYPE CHIAVE_INT, an UPDATE setting that row to 0, then SET NOT NULL. An ok answer does not
// prove the field is not null: when nulls stay because of `Lascia` or a missing default, no
// failure is reported.
EsitoIstruzione AdeguaCampo(const QSqlDatabase& db, const QString& tabella, const QString& campo,
                            const QString& dominio, bool nonNullo, NulliPresenti nulli,
                            FotografiaCatalogo* catalogo) {
  const QString t = Normale(tabella);
  const QString f = Normale(campo);
  const QString d = Normale(dominio);
  if (!TuttiValidi({t, f, d})) return NomeNonValido(tabella + '.' + campo + ' ' + dominio);
  Catalogo c(db, catalogo);
  const std::optional<CampoCatalogo> esistente = c.Campo(t, f);
  if (!c.Riuscita()) return c.Fallita();
  // A missing field needs none of the steps below: domain and NOT NULL go into the one statement
  // that adds it.
  if (!esistente) return Aggiungi(db, c, t, f, d + (nonNullo ? " NOT NULL" : ""), d, nonNullo);

  const QString modifica = "ALTER TABLE " + Quotato(t) + " ALTER " + Quotato(f);
  EsitoIstruzione primo;
  // Starts from what the catalogue held and takes over only the changes that succeed, so after a
  // partial failure the snapshot still describes the real field.
  CampoCatalogo ora = *esistente;
  // A column typed in place has an empty domain here, so it differs from `d` and is moved onto the
  // domain.
  if (esistente->dominio.toUpper() != d) {
    EsitoIstruzione e = EseguiDDL(db, modifica + " TYPE " + d);
    if (e) ora.dominio = d;
    Tieni(primo, std::move(e));
  }
  // Never made nullable again.
  if (nonNullo && !esistente->nonNullo) {
    // The engine refuses the flag at commit while nulls are present (and the driver then
    // leaves that transaction open): it is tried only once no null is left.
    bool ciSonoNulli = CampoConNulli(db, t, f);
    if (ciSonoNulli && nulli == NulliPresenti::ValorePredefinito) {
      // Nulls left by an older version take the field's default; with none it stays nullable.
      const QString predefinito =
          PredefinitoValido(esistente->predefinito) ? esistente->predefinito : QString();
      // Empty covers two cases: the field has no default, or its default is not a single literal
      // and was discarded above.
      if (!predefinito.isEmpty()) {
        EsitoIstruzione riempiti =
            EseguiDDL(db, "UPDATE " + Quotato(t) + " SET " + Quotato(f) + " = " + predefinito +
                              " WHERE " + Quotato(f) + " IS NULL");
        // If the UPDATE is refused the nulls are still there, so SET NOT NULL is skipped and the
        // refusal is what gets reported.
        ciSonoNulli = !riempiti.ok;
        Tieni(primo, std::move(riempiti));
      }
    }
    if (!ciSonoNulli) {
      EsitoIstruzione e = EseguiDDL(db, modifica + " SET NOT NULL");
      ora.nonNullo = e.ok;
      Tieni(primo, std::move(e));
    }
  }
  c.Campo(t, f, ora);
  return primo;
}

// An existing column ends the call with ok whatever its type. A new one is noted with an empty
// domain, since its definition names none that the snapshot could hold.
EsitoIstruzione AggiungiColonna(const QSqlDatabase& db, const QString& tabella,
                                const QString& campo, const QString& definizione,
                                FotografiaCatalogo* catalogo) {
  const QString t = Normale(tabella);
  const QString f = Normale(campo);
  if (!TuttiValidi({t, f}) || !DefinizioneValida(definizione))
    return NomeNonValido(tabella + '.' + campo + ' ' + definizione);
  Catalogo c(db, catalogo);
  if (c.Campo(t, f)) return {};
  if (!c.Riuscita()) return c.Fallita();
  return Aggiungi(db, c, t, f, definizione.trimmed(), QString(), false);
}

EsitoIstruzione CreaChiavePrimaria(const QSqlDatabase& db, const QString& tabella,
                                   const QString& nome, const QString& campi,
                                   FotografiaCatalogo* catalogo) {
  return CreaVincolo(db, tabella, nome, campi, "PRIMARY KEY", catalogo);
}

EsitoIstruzione CreaVincoloUnico(const QSqlDatabase& db, const QString& tabella,
                                 const QString& nome, const QString& campi,
                                 FotografiaCatalogo* catalogo) {
  return CreaVincolo(db, tabella, nome, campi, "UNIQUE", catalogo);
}

// The name is derived from the normalised parts: table "clienti" with fields "cognome;nome" gives
// CLIENTI_IDX_COGNOME_NOME. Only that name is looked up, so changing `unico` for an index already
// made has no effect.
EsitoIstruzione CreaIndice(const QSqlDatabase& db, const QString& tabella, const QString& campi,
                           bool unico, const QString& prefisso, FotografiaCatalogo* catalogo) {
  const QString t = Normale(tabella);
  const QString p = prefisso.trimmed().isEmpty() ? t : Normale(prefisso);
  const QStringList lista = ListaCampi(campi);
  if (!TuttiValidi({t, p}) || !TuttiValidi(lista))
    return NomeNonValido("INDEX " + prefisso + ' ' + tabella + " (" + campi + ')');
  const QString nome = p + "_IDX_" + lista.join('_');
  Catalogo c(db, catalogo);
  if (c.EsisteIndice(nome)) return {};
  if (!c.Riuscita()) return c.Fallita();
  EsitoIstruzione e = EseguiDDL(db, QString("CREATE ") + (unico ? "UNIQUE " : "") + "INDEX " +
                                        Quotato(nome) + " ON " + Quotato(t) + " (" +
                                        ListaQuotata(lista) + ")");
  if (e) c.Indice(nome);
  return e;
}

EsitoIstruzione CreaIndiceSeManca(const QSqlDatabase& db, const QString& tabella,
                                  const QString& campi, const QString& nome,
                                  FotografiaCatalogo* catalogo) {
  // The derived name takes `campi` as written. For one field that gives TABLE_FIELD; with several,
  // the comma ends up in the name and fails the check below, so an index over more than one field
  // needs an explicit `nome`.
  const QString n =
      Normale(nome.trimmed().isEmpty() ? tabella.trimmed() + '_' + campi.trimmed() : nome);
  QStringList lista;
  // Unlike `ListaCampi`, this splits at commas only and keeps empty parts, so "A,,B" or a trailing
  // comma is refused and not tidied up.
  for (const QString& c : campi.split(',')) lista << Normale(c);
  if (!TuttiValidi({n, Normale(tabella)}) || !TuttiValidi(lista))
    return NomeNonValido("INDEX " + nome + ' ' + tabella + " (" + campi + ')');
  Catalogo c(db, catalogo);
  if (c.EsisteIndice(n)) return {};
  if (!c.Riuscita()) return c.Fallita();
  EsitoIstruzione e = EseguiDDL(db, "CREATE INDEX " + Quotato(n) + " ON " + Quotato(tabella) +
                                        " (" + ListaQuotata(lista) + ")");
  if (e) c.Indice(n);
  return e;
}

// Three objects made in turn, where a failure does not stop the next: for CLIENTI they are
// GEN_CLIENTI_ID, the trigger CLIENTI_BI and the procedure SP_GEN_CLIENTI_ID. Only the generator
// is looked up first. The other two use CREATE OR ALTER, so each call rewrites them, and a changed
// key field reaches the trigger.
EsitoIstruzione CreaGeneratore(const QSqlDatabase& db, const QString& tabella,
                               const QString& campoChiave, FotografiaCatalogo* catalogo) {
  const QString t = Normale(tabella);
  const QString k = Normale(campoChiave);
  if (!TuttiValidi({t, k})) return NomeNonValido("GENERATOR " + tabella + ' ' + campoChiave);
  const QString generatore = "GEN_" + t + "_ID";
  EsitoIstruzione primo;
  Catalogo c(db, catalogo);
  if (!c.EsisteGeneratore(generatore)) {
    if (!c.Riuscita()) {
      Tieni(primo, c.Fallita());
    } else {
      EsitoIstruzione e = EseguiDDL(db, "CREATE GENERATOR " + generatore);
      if (e) c.Generatore(generatore);
      Tieni(primo, std::move(e));
    }
  }
  // A key of NULL or 0 takes the next generator value; any other key is stored as given and does
  // not advance the generator.
  Tieni(primo, EseguiDDL(db, QStringList{"",
                                         "CREATE OR ALTER TRIGGER " + t + "_BI FOR " + t,
                                         "ACTIVE BEFORE INSERT POSITION 0",
                                         "AS",
                                         "BEGIN",
                                         "  IF (NEW." + k + " IS NULL OR NEW." + k + " = 0) THEN",
                                         "    NEW." + k + " = GEN_ID(" + generatore + ", 1);",
                                         "END"}
                                 .join('\n')));
  // BIGINT like the generator, so keys past 2^31 are not cut.
  Tieni(primo, EseguiDDL(db, QStringList{"",
                                         "CREATE OR ALTER PROCEDURE SP_GEN_" + t + "_ID",
                                         "RETURNS (ID BIGINT)",
                                         "AS",
                                         "BEGIN",
                                         "  ID = GEN_ID(" + generatore + ", 1);",
                                         "  SUSPEND;",
                                         "END"}
                                 .join('\n')));
  return primo;
}

namespace {

// The conflict is recognised by the wording of the engine's message, as the outcome carries text
// and no error code.
bool conflittoConAltraCopia(const QString& messaggio) {
  return messaggio.contains(QLatin1String("update conflicts"), Qt::CaseInsensitive) ||
         messaggio.contains(QLatin1String("deadlock"), Qt::CaseInsensitive) ||
         messaggio.contains(QLatin1String("lock conflict"), Qt::CaseInsensitive);
}

// Waits a little for the other copy's placeholder to be committed and tells whether the next
// relation number has moved past `numero`.
bool numeroPresoDaAltri(const QSqlDatabase& db, int numero) {
  // Up to 20 tries with 100 ms after each, so about two seconds of waiting that blocks the calling
  // thread.
  for (int prova = 0; prova < 20; ++prova) {
    CatalogoFb c(db);
    const std::optional<int> prossima = c.ProssimaRelazione();
    // A failed read or an unknown number counts as "not yet" and leads to another try, not to a
    // yes.
    if (c.Riuscita() && prossima && *prossima != numero) return true;
    QThread::msleep(100);
  }
  return false;
}

}  // namespace

// Each round asks for the next relation number and, if it is an orphan, uses it up with a
// placeholder table that is then dropped. The loop ends at the first number that is not an orphan,
// at a refusal, or after eight rounds, so one call frees at most eight. A lost race also uses up a
// round.
QList<EsitoIstruzione> LiberaRelazioniOrfane(const QSqlDatabase& db) {
  QList<EsitoIstruzione> rifiutati;
  // Each round frees the number the next table would get; a stale number below it is never
  // handed out again and stays harmless.
  for (int giro = 0; giro < 8; ++giro) {
    // A new reader every round, because the create and drop of the round before have changed what
    // the catalogue holds.
    CatalogoFb c(db);
    const QList<int> orfane = c.RelazioniOrfane();
    const std::optional<int> prossima = c.ProssimaRelazione();
    if (!c.Riuscita()) return {LetturaFallita(c)};
    if (!prossima || !orfane.contains(*prossima)) break;
    // The number is part of the name, so next number 135 gives ORV_SEGNAPOSTO_135 and different
    // numbers do not clash.
    const QString segnaposto = QStringLiteral("ORV_SEGNAPOSTO_%1").arg(*prossima);
    EsitoIstruzione creata = EseguiDDL(db, "CREATE TABLE " + Quotato(segnaposto) + " (X INTEGER)");
    if (!creata) {
      // Two copies opening one new file free the same number at once: the one that loses the
      // race finds the number taken by the other's placeholder, which is what it wanted.
      if (conflittoConAltraCopia(creata.messaggio) && numeroPresoDaAltri(db, *prossima)) continue;
      rifiutati << creata;
      break;
    }
    if (EsitoIstruzione e = EseguiDDL(db, "DROP TABLE " + Quotato(segnaposto)); !e) {
      rifiutati << e;
      break;
    }
  }
  return rifiutati;
}

// The trigger names are read in full before the first drop. One refused drop does not keep the
// others from being tried.
QList<EsitoIstruzione> CancellaTriggerDellaTabella(const QSqlDatabase& db, const QString& tabella) {
  CatalogoFb c(db);
  const QStringList nomi = c.TriggerDellaTabella(tabella);
  if (!c.Riuscita()) return {LetturaFallita(c)};
  QList<EsitoIstruzione> rifiutati;
  for (const QString& n : nomi)
    if (EsitoIstruzione e = EseguiDDL(db, "DROP TRIGGER " + QuotatoEsatto(n)); !e) rifiutati << e;
  return rifiutati;
}

EsitoIstruzione CancellaProcedura(const QSqlDatabase& db, const QString& nome) {
  const QString n = Normale(nome);
  if (!IdentificatoreValido(n)) return NomeNonValido("PROCEDURE " + nome);
  CatalogoFb c(db);
  // "Not there" counts as success, but only if the lookup itself worked.
  if (!c.EsisteProcedura(n)) return c.Riuscita() ? EsitoIstruzione{} : LetturaFallita(c);
  return EseguiDDL(db, "DROP PROCEDURE " + Quotato(n));
}

EsitoIstruzione CancellaTabella(const QSqlDatabase& db, const QString& nome) {
  CatalogoFb c(db);
  // Gives back the name as stored, which may be in mixed case. The drop must therefore quote
  // exactly that name and not the upper-cased one.
  const QString trovata = c.NomeTabella(nome.trimmed());
  if (!c.Riuscita()) return LetturaFallita(c);
  if (trovata.isEmpty()) return {};
  return EseguiDDL(db, "DROP TABLE " + QuotatoEsatto(trovata));
}

QList<EsitoIstruzione> CancellaDipendenti(const QSqlDatabase& db, const QStringList& tabelle) {
  CatalogoFb c(db);
  const DipendentiCatalogo dipendenti = c.Dipendenti(tabelle);
  QList<EsitoIstruzione> rifiutati;
  // A failed read is reported but does not end the call; whatever dependents were found are still
  // dropped.
  if (!c.Riuscita()) rifiutati << LetturaFallita(c);
  // Triggers go before procedures, because the engine refuses to drop a procedure that a trigger
  // still uses.
  for (const QString& t : dipendenti.trigger)
    if (EsitoIstruzione e = EseguiDDL(db, "DROP TRIGGER " + QuotatoEsatto(t)); !e) rifiutati << e;
  // A procedure called by another one goes only after its caller: retry while drops succeed.
  QList<EsitoIstruzione> ultimi;
  QStringList procedure = dipendenti.procedure;
  // If A calls B and the list is B, A, the first round is refused B and drops A, and the second
  // drops B. Refusals overcome this way are not reported, since `ultimi` is cleared each round.
  while (!procedure.isEmpty()) {
    QStringList rimaste;
    ultimi.clear();
    for (const QString& p : procedure)
      if (EsitoIstruzione e = EseguiDDL(db, "DROP PROCEDURE " + QuotatoEsatto(p)); !e) {
        rimaste << p;
        ultimi << e;
      }
    // A round that dropped nothing would only repeat itself, so its refusals become the answer.
    // Two procedures that call each other end here.
    if (rimaste.size() == procedure.size()) {
      rifiutati << ultimi;
      break;
    }
    procedure = rimaste;
  }
  return rifiutati;
}

}  // namespace orv
