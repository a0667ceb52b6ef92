#include "core/util/AllineaStruttura.h"

#include <QHash>
#include <algorithm>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>

#include "platform/CatalogoFb.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"

namespace orv {

namespace {

QString Nome(const char* nome) { return QString::fromUtf8(nome).trimmed().toUpper(); }

class Allineamento {
 public:
  explicit Allineamento(const QSqlDatabase& db) : db_(db) {}

  void leggi() {
    CatalogoFb c(db_);
    std::optional<FotografiaCatalogo> f = c.Fotografia();
    // Without the catalogue everything looks missing: the statements then fail one by one and
    letto_ = f.has_value();
    // the fields fall back to the routines that look themselves up.
    if (!f) errori_ << EsitoIstruzione::Fallita(QStringLiteral("lettura del catalogo"), c.Errore());
    catalogo_ = f ? std::move(*f) : FotografiaCatalogo();
  }

  // Before any table is made: a creation cut short must not hand its pages to a new table.
  void liberaRelazioniOrfane() { nota(QString(), LiberaRelazioniOrfane(db_)); }

  void allinea(const Tabella& t, const QList<TriggerTabella>& trigger) {
    const QString tabella = Nome(t.nome);
    if (t.ricreaOgniVolta) {
      nota(QString(), CancellaTriggerDellaTabella(db_, tabella));
      nota(QString(), CancellaProcedura(db_, "SP_GEN_" + tabella + "_ID"));
      nota(QString(), CancellaTabella(db_, tabella));
      leggi();  // its key and indexes went with it
    }
    if (!catalogo_.tabelle.contains(tabella)) {
      // The same table, in the same field order, as one field per statement, at a fraction of
      // the metadata commits; when refused, one field at a time keeps the others.
      if (!CreaTabella(db_, tabella, t.campi, foto()))
        for (const CampoTabella& f : t.campi) nota(tabella, Nome(f.nome), aggiungi(tabella, f));
    } else {
      // The fields as they were: what the routines note in the snapshot is not compared again.
      const QHash<QString, CampoCatalogo> esistenti = catalogo_.tabelle.value(tabella);
      for (const CampoTabella& f : t.campi) {
        const QString campo = Nome(f.nome);
        const auto trovato = esistenti.constFind(campo);
        if (trovato == esistenti.cend()) {
          nota(tabella, campo, aggiungi(tabella, f));
        } else if (!f.tipoColonna &&
                   (trovato->dominio != Nome(f.dominio) || (f.nonNullo && !trovato->nonNullo))) {
          // Rows holding null make the flag fail only at commit: it is left for the check.
          nota(tabella, campo,
               AdeguaCampo(db_, tabella, campo, f.dominio, f.nonNullo, NulliPresenti::Lascia,
                           foto()));
        }
      }
    }
    for (const OggettoTabella& o : t.oggetti) oggetto(tabella, o);
    for (const TriggerTabella& tr : trigger)
      if (Nome(tr.dopoTabella) == tabella) nota(QString(), EseguiDDL(db_, tr.istruzione.testo()));
  }

  // What the statements left undone without a failure of their own (a field still holding
  // nulls, an object another program dropped meanwhile) is found here, so that a structure
  // left short never counts as aligned.
  void verifica(const QList<Tabella>& tabelle) {
    leggi();
    for (const Tabella& t : tabelle) {
      const QString tabella = Nome(t.nome);
      const auto tab = catalogo_.tabelle.constFind(tabella);
      if (tab == catalogo_.tabelle.cend()) {
        if (!tabelleSegnalate_.contains(tabella)) manca("CREATE TABLE " + tabella);
        continue;
      }
      for (const CampoTabella& f : t.campi) {
        const QString campo = Nome(f.nome);
        if (segnalati_.contains(tabella + '.' + campo)) continue;
        const auto trovato = tab->constFind(campo);
        if (trovato == tab->cend())
          manca(QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(tabella, campo, f.dominio));
        else if (!f.tipoColonna &&
                 (trovato->dominio != Nome(f.dominio) || (f.nonNullo && !trovato->nonNullo)))
          manca(QStringLiteral("ALTER TABLE %1 ALTER %2 TYPE %3%4")
                    .arg(tabella, campo, f.dominio, f.nonNullo ? " NOT NULL" : ""));
      }
      for (const OggettoTabella& o : t.oggetti) {
        const QString nome = o.tipo == OggettoTabella::Generatore ? "GEN_" + tabella + "_ID"
                                                                  : Nome(o.nome);
        if (segnalati_.contains(nome)) continue;
        switch (o.tipo) {
          case OggettoTabella::ChiavePrimaria:
          case OggettoTabella::VincoloUnico:
            if (!catalogo_.vincoli.contains(nome))
              manca(QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 %3 (%4)")
                        .arg(tabella, nome,
                             o.tipo == OggettoTabella::ChiavePrimaria ? "PRIMARY KEY" : "UNIQUE",
                             o.campi));
            break;
          case OggettoTabella::Generatore:
            if (!catalogo_.generatori.contains(nome)) manca("CREATE GENERATOR " + nome);
            break;
          case OggettoTabella::Indice:
          case OggettoTabella::IndiceSeManca:
            if (!catalogo_.indici.contains(nome))
              manca(QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(nome, tabella, o.campi));
            break;
        }
      }
    }
  }

  QList<EsitoIstruzione> errori() && { return std::move(errori_); }

 private:
  // The snapshot the routines look things up in; without one (its read failed) they read the
  // catalogue themselves.
  FotografiaCatalogo* foto() { return letto_ ? &catalogo_ : nullptr; }

  EsitoIstruzione aggiungi(const QString& tabella, const CampoTabella& f) {
    if (f.tipoColonna) return AggiungiColonna(db_, tabella, f.nome, f.dominio, foto());
    return AdeguaCampo(db_, tabella, f.nome, f.dominio, f.nonNullo, NulliPresenti::Lascia,
                       foto());
  }

  void oggetto(const QString& tabella, const OggettoTabella& o) {
    const QString nome = Nome(o.nome);
    switch (o.tipo) {
      case OggettoTabella::ChiavePrimaria:
        if (!catalogo_.vincoli.contains(nome))
          nota(nome, CreaChiavePrimaria(db_, tabella, nome, o.campi, foto()));
        break;
      case OggettoTabella::VincoloUnico:
        if (!catalogo_.vincoli.contains(nome))
          nota(nome, CreaVincoloUnico(db_, tabella, nome, o.campi, foto()));
        break;
      case OggettoTabella::Generatore:
        nota("GEN_" + tabella + "_ID", CreaGeneratore(db_, tabella, o.campi, foto()));
        break;
      case OggettoTabella::Indice:
        if (!catalogo_.indici.contains(nome))
          nota(nome, CreaIndice(db_, tabella, o.campi, false, QString::fromUtf8(o.prefisso),
                                foto()));
        break;
      case OggettoTabella::IndiceSeManca:
        if (!catalogo_.indici.contains(nome))
          nota(nome, CreaIndiceSeManca(db_, tabella, o.campi, nome, foto()));
        break;
    }
  }

  void nota(const QString& oggetto, EsitoIstruzione e) {
    if (e) return;
    if (!oggetto.isEmpty()) segnalati_.insert(oggetto);
    errori_ << std::move(e);
  }
  void nota(const QString& tabella, const QString& campo, EsitoIstruzione e) {
    if (!e) tabelleSegnalate_.insert(tabella);
    nota(tabella + '.' + campo, std::move(e));
  }
  void nota(const QString& oggetto, const QList<EsitoIstruzione>& rifiutati) {
    for (const EsitoIstruzione& e : rifiutati) nota(oggetto, e);
  }
  void manca(const QString& istruzione) {
    errori_ << EsitoIstruzione::Fallita(istruzione, QString());
  }

  QSqlDatabase db_;
  FotografiaCatalogo catalogo_;
  bool letto_ = false;
  QList<EsitoIstruzione> errori_;
  QSet<QString> segnalati_;         // objects and "table.field" whose statement failed
  QSet<QString> tabelleSegnalate_;  // tables with a failed field
};

}  // namespace

QList<EsitoIstruzione> AllineaStruttura(const QSqlDatabase& db, const QList<Tabella>& tabelle,
                                        const QList<TriggerTabella>& trigger) {
  Allineamento a(db);
  a.liberaRelazioniOrfane();
  a.leggi();
  for (const Tabella& t : tabelle) a.allinea(t, trigger);
  a.verifica(tabelle);
  return std::move(a).errori();
}

QList<EsitoIstruzione> AllargaStruttura(const QSqlDatabase& db, const QList<Tabella>& tabelle,
                                        int* eseguite) {
  if (eseguite) *eseguite = 0;
  CatalogoFb c(db);
  const std::optional<FotografiaCatalogo> f = c.Fotografia();
  if (!f) return {EsitoIstruzione::Fallita(QStringLiteral("lettura del catalogo"), c.Errore())};
  // A table described by several steps: its last description is the current one.
  QHash<QString, QHash<QString, const CampoTabella*>> descritti;
  QStringList ordine;
  for (const Tabella& t : tabelle) {
    const QString tabella = Nome(t.nome);
    if (!descritti.contains(tabella)) ordine << tabella;
    for (const CampoTabella& campo : t.campi) descritti[tabella][Nome(campo.nome)] = &campo;
  }
  QHash<QString, std::optional<DominioCatalogo>> domini;
  auto dominio = [&](const QString& nome) {
    auto i = domini.find(nome);
    if (i == domini.end()) i = domini.insert(nome, c.Dominio(nome));
    return *i;
  };
  auto piuLungo = [](const std::optional<DominioCatalogo>& da,
                     const std::optional<DominioCatalogo>& a) {
    constexpr int kChar = 14, kVarchar = 37;
    return da && a && da->tipo == a->tipo && (a->tipo == kChar || a->tipo == kVarchar) &&
           a->lunghezza > da->lunghezza;
  };
  struct Passo {
    QString tabella, campo;
    const CampoTabella* descritto;
    bool aggiungi;
  };
  QList<Passo> passi;
  for (const QString& tabella : ordine) {
    const auto esistente = f->tabelle.constFind(tabella);
    if (esistente == f->tabelle.cend()) continue;
    // In the order of the description, so that added fields come as a new database has them.
    for (const Tabella& t : tabelle) {
      if (Nome(t.nome) != tabella) continue;
      for (const CampoTabella& campo : t.campi) {
        const QString nome = Nome(campo.nome);
        const CampoTabella* ultimo = descritti[tabella][nome];
        if (ultimo != &campo) continue;
        const auto trovato = esistente->constFind(nome);
        if (trovato == esistente->cend()) {
          if (!campo.nonNullo) passi << Passo{tabella, nome, &campo, true};
        } else if (!campo.tipoColonna && trovato->dominio != Nome(campo.dominio) &&
                   piuLungo(dominio(trovato->dominio), dominio(Nome(campo.dominio)))) {
          passi << Passo{tabella, nome, &campo, false};
        }
      }
    }
  }
  if (!c.Riuscita()) return {EsitoIstruzione::Fallita(QStringLiteral("lettura del catalogo"), c.Errore())};
  // A fixed-name index the description has gained, on a table that exists: made, it loses
  // nothing (the rows stay, only their reads get faster).
  struct IndiceMancante {
    QString tabella;
    const OggettoTabella* oggetto;
  };
  QList<IndiceMancante> indici;
  for (const Tabella& t : tabelle) {
    const QString tabella = Nome(t.nome);
    if (!f->tabelle.contains(tabella)) continue;
    for (const OggettoTabella& o : t.oggetti)
      if (o.tipo == OggettoTabella::IndiceSeManca && !f->indici.contains(Nome(o.nome)) &&
          std::none_of(indici.cbegin(), indici.cend(),
                       [&o](const IndiceMancante& i) { return Nome(i.oggetto->nome) == Nome(o.nome); }))
        indici << IndiceMancante{tabella, &o};
  }
  if (passi.isEmpty() && indici.isEmpty()) return {};
  TransazioneFb transazione(db);
  if (!transazione.aperta())
    return {EsitoIstruzione::Fallita(QStringLiteral("SET TRANSACTION"), transazione.errore())};
  for (const Passo& p : passi) {
    const EsitoIstruzione e =
        p.aggiungi && p.descritto->tipoColonna
            ? AggiungiColonna(db, p.tabella, p.campo, QString::fromUtf8(p.descritto->dominio))
            : AdeguaCampo(db, p.tabella, p.campo, QString::fromUtf8(p.descritto->dominio), false,
                          NulliPresenti::Lascia);
    if (!e) return {e};
  }
  for (const IndiceMancante& i : indici) {
    const EsitoIstruzione e = CreaIndiceSeManca(db, i.tabella, QString::fromUtf8(i.oggetto->campi),
                                                QString::fromUtf8(i.oggetto->nome));
    if (!e) return {e};
  }
  QString errore;
  if (!transazione.conferma(&errore))
    return {EsitoIstruzione::Fallita(QStringLiteral("COMMIT"), errore)};
  if (eseguite) *eseguite = int(passi.size() + indici.size());
  return {};
}

}  // namespace orv
