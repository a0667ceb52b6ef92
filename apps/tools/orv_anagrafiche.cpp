// The master data's rules without any window, for reviewers and scripts:
//   orv_anagrafiche [--cartella-programma DIR] <OVRK.FDB> <comando> <JSON>|-
// One JSON object (the text, or "-" to read it from the standard input) with the keys `utente`
// (the logged user), `azioni` (in order, one key each), `risposte` (answers of the questions,
// 100 = first button) and `dialoghi` (the choice dialogs' answers [esito, risultato] in order;
// none left: cancelled). Prints `messaggi`, `dialoghi` (asked), `esiti` (per action: done or not)
// and the command's own keys.
//   articolo: the item card. `carica` id or `clona` id (neither: a new item). Actions
//     sblocca, campi {column: value}, digita [column, text], prezzi, manodopera,
//     collocazione {POSIZIONE1, POSIZIONE2}, salva, annulla, pagina n,
//     connessioni {trascina text | comando caption [, riga ID] [, campi {..}]},
//     barcode {comando nuovo|modifica|cancella, selezionato code},
//     distinta {trascina text | comando caption, riga ART2},
//     alternativi {trascina text | comando caption, riga ART2; tipo "A"|"C"},
//     traduzione country (a frame's action shows its page first). Prints articolo, caption,
//     marcati, collocazione, connessioni, barcode, distinta, alternativi, complementari.
//   albero: `tipo` 0|1; actions nuovo {come radice|pari|sotto, nodo, descrizione, accorpa_in},
//     modifica {nodo, descrizione, accorpa_in}; prints nodi (the tree's rows by ID).
//   articoli: the item list, opened with `filtri` {solo_gestiti (true), giacenza_positiva,
//     sottoscorta, gruppo, cod1, cod2, movimentati [dal, al], posizione1, posizione2, famsco,
//     descrizione, descrizione_or}, `cerca`, `modo` (0-5 or "ovunque"), `limite` (100; -1 all);
//     actions cerca {those keys: a new query, selections kept}, spunta [ids], quantita [id,
//     value], selezione 201|202|203, rimuovi_selezioni, trascina_fuori [id], scegli id,
//     trascina text, collocazione [text, P1, P2], gruppo [text, group], importa path, comando
//     [handler, number, id]; prints righe, selezioni, xml (the last drag), risultato_modale.
//   inventario: `data` (required); actions consolida, elimina_consolidato, carica_giacenze,
//     elimina nulle|negative|gruppo|tutto, trascina text, esporta path, importa path; prints
//     anno, consolidabile, deconsolidabile, titolo, righe.
//   soggetto: the subject card. `carica` id or `nuovo` kind ("CLIENTE"… or "C"…) with the
//     pre-fill texts rs, indi, cap, citta, prov, telef; actions sblocca, campi {column: value},
//     esci column (leaving its box), salva, annulla, pagina Tag, indirizzo {comando 0-3, campi},
//     condizioni {lista fissi|automatici|testi, comando caption | trascina text, campi (set on
//     the current row, posted)}, tabella [combo Tag, code], mastrino button; prints soggetto,
//     caption, evidenziati (red boxes), indirizzi, condizioni.
//   soggetti: the subject list, opened with `quali` {clienti, fornitori, corrieri, agenti,
//     liquidatori, cancellati} (default customers and suppliers), `cantieri`, `cerca`; actions
//     cerca (text, or {quali, cerca}), spunta [ids], comando [algorithm 1-7, Tag (, notice)],
//     valore_al_volo [column, id], cancella id, scegli id (as the picker), importa path; prints
//     righe, indirizzi, xml (the current row's drag), risultato_modale.
//   ricarichi: the markup schemes, `cliente`, `cantiere` (their owner, 0 general), `listino`
//     (one price level, 0 all); actions inserisci {fields}, modifica [ID, {fields}], cancella ID
//     (confirmed unless `risposte` says otherwise), ricalcola [ID, "corrente"|"tutti"]; prints
//     schemi, ricalcolati (the items priced by each ricalcola).
//   riordini: the reorder proposals, computed first; actions riordina [_PROGR, 1|2|3],
//     seleziona_tutto, assegna_fornitore [0 where unset | 1 all ticked, subject id or null (the
//     picker closed)], crea_ordini; prints righe (TOrd), ordini [{FILIDESTDOC, Progressivo (0
//     when unsaved), righe}].
//   sconti: the discounts by customer category and item family, `catmerc`, `famsco` (the
//     filter); actions sblocca, inserisci {fields}, seleziona_per [column, value],
//     elimina_selezionati, imposta_sconto 1|2|3 (the value from `dialoghi`), salva, annulla,
//     aggiorna; prints righe, modificato, modificabile.
//   conversioni: the prefix conversions between the lists `da` and `a`; actions query,
//     carica_sigle, abbina (true: every row without a destination prefix; a prefix: its rows),
//     inserisci {fields}, cancella_recupera _ID_TEMPORANEO, salva, annulla; prints righe,
//     modificato. Exit 1 when the price-list database cannot be reached.
//   mef: the move of the items on the old MEF codes to the new ones, on the folder's price-list
//     database; prints spostati, collegati_ad_altri; exit 1 when the price-list database cannot
//     be reached or a database error stopped it (the items moved before stay moved).
//   importa-anagrafica: `tipo` articoli|collocazioni|soggetti, `file`; the confirmation is
//     answered yes unless `risposte` says otherwise; prints righe, errori; exit 1 when nothing
//     was imported.
// Exit code 0 when it ran, 1 when the record is missing or the database was not opened, 2 on
// bad JSON, an unknown key or action.
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

#include "apps/tools/anagrafiche/ComandiElenco.h"
#include "apps/tools/anagrafiche/ComandiPrezzi.h"
#include "apps/tools/anagrafiche/ComandiSoggetti.h"
#include "apps/tools/strumento/Json.h"
#include "apps/tools/strumento/ModuloStrumento.h"
#include "apps/tools/strumento/RichiestaScheda.h"
#include "apps/tools/strumento/Strumento.h"
#include "core/datamodule/TDM_RK.h"
#include "masterdata/items/AlberoArticoli.h"
#include "masterdata/items/AlternativiArticolo.h"
#include "masterdata/items/ConnessioniEBarcode.h"
#include "masterdata/items/DistintaArticolo.h"
#include "masterdata/items/SchedaArticolo.h"
#include "platform/ArrestoSuSegnale.h"
#include "platform/FbClient.h"
#include "platform/Interazione.h"
#include "platform/dataset/QueryDataSet.h"

namespace {

namespace st = orv::strumento;
using st::Esito;

const QStringList kChiaviArticolo = {"carica", "clona", "utente", "azioni", "risposte", "dialoghi"};
const QStringList kChiaviAlbero = {"tipo", "utente", "azioni", "risposte", "dialoghi"};
const QStringList kAzioniArticolo = {"sblocca",  "campi",  "digita",      "prezzi",   "manodopera",
                                     "collocazione", "salva", "annulla", "pagina", "connessioni",
                                     "barcode",  "distinta", "alternativi", "traduzione"};
const QStringList kComandiDistinta = {"Incrementa di  1", "Decrementa di  1", "Modifica quantità",
                                      "Cancella voce",    "Cancella distinta", "Posizione...",
                                      "RICALCOLA COSTI/PREZZI SULL'ARTICOLO PRIMARIO"};
const QStringList kComandiAlternativi = {"Cancella voce", "Cancella elenco", "Posizione...",
                                         "Apri scheda"};

Esito Errato(const QString& motivo) { return st::Errato(motivo); }

// The page each frame action shows first.
int PaginaDi(const QString& azione) {
  if (azione == QLatin1String("distinta")) return 3;
  if (azione == QLatin1String("alternativi")) return 4;
  if (azione == QLatin1String("connessioni") || azione == QLatin1String("barcode")) return 5;
  return 0;
}

Esito ControllaAzioneArticolo(const QJsonValue& v) {
  if (!v.isObject() || v.toObject().size() != 1)
    return Errato(QStringLiteral("Ogni azione è un oggetto di una chiave."));
  const QString nome = v.toObject().begin().key();
  const QJsonValue a = v.toObject().begin().value();
  if (!kAzioniArticolo.contains(nome)) return Errato("azione sconosciuta: " + nome);
  const QJsonObject o = a.toObject();
  if ((nome == "campi" || nome == "collocazione") && !a.isObject())
    return Errato("\"" + nome + "\" vuole un oggetto.");
  if (nome == "digita" && (!a.isArray() || a.toArray().size() != 2 ||
                           !a.toArray().at(0).isString() || !a.toArray().at(1).isString()))
    return Errato(QStringLiteral("\"digita\" vuole [campo, testo]."));
  if (nome == "pagina" && !a.isDouble()) return Errato(QStringLiteral("\"pagina\" vuole un numero."));
  if (nome == "traduzione" && !a.isString())
    return Errato(QStringLiteral("\"traduzione\" vuole un paese."));
  if (nome == "connessioni" &&
      !(o.contains("trascina") ||
        (o.value("comando").isString() &&
         orv::TagComandoConnessioni(o.value("comando").toString()) >= 0)))
    return Errato(QStringLiteral("\"connessioni\" vuole trascina o un comando del menu."));
  if (nome == "barcode" &&
      !QStringList{"nuovo", "modifica", "cancella"}.contains(o.value("comando").toString()))
    return Errato(QStringLiteral("\"barcode\" vuole comando nuovo, modifica o cancella."));
  if (nome == "distinta" && !(o.contains("trascina") ||
                              kComandiDistinta.contains(o.value("comando").toString())))
    return Errato(QStringLiteral("\"distinta\" vuole trascina o un comando del menu."));
  if (nome == "alternativi" &&
      (!QStringList{"A", "C"}.contains(o.value("tipo").toString()) ||
       !(o.contains("trascina") || kComandiAlternativi.contains(o.value("comando").toString()))))
    return Errato(QStringLiteral("\"alternativi\" vuole tipo A o C e trascina o un comando."));
  return {};
}

// The card with the frames of its pages, each built the first time its page is shown.
class Scheda {
 public:
  Scheda(orv::TDM_RK& dm, qint64 articolo, qint64 clone)
      : dm_(dm), scheda_(dm, articolo, clone) {}
  orv::SchedaArticolo& scheda() { return scheda_; }

  bool Pagina(int n) {
    if (!scheda_.PuoEntrarePagina(n)) return false;
    DataSet& r = scheda_.Record();
    if (n == 3 && !distinta_) {
      distinta_ = std::make_unique<orv::DistintaArticolo>(dm_, r, [this] { Ricarica(); });
      distinta_->SetEditabile(scheda_.Sbloccata());
      distinta_->InitFrame();
    }
    if (n == 4 && !alternativi_) {
      alternativi_ = std::make_unique<orv::AlternativiArticolo>(dm_, r);
      alternativi_->InitFrame();
    }
    if (n == 5 && !connessioni_) {
      connessioni_ = std::make_unique<orv::ConnessioniEBarcode>(dm_, r);
      connessioni_->InitFrame();
    }
    return true;
  }
  orv::DistintaArticolo& distinta() { return *distinta_; }
  orv::AlternativiArticolo& alternativi() { return *alternativi_; }
  orv::ConnessioniEBarcode& connessioni() { return *connessioni_; }

  bool Esegui(const QString& nome, const QJsonValue& a) {
    if (const int p = PaginaDi(nome); p && !Pagina(p)) return false;
    const QJsonObject o = a.toObject();
    if (nome == "sblocca") {
      const bool ok = scheda_.BloccaSblocca();
      if (distinta_) distinta_->SetEditabile(scheda_.Sbloccata());
      return ok;
    }
    if (nome == "campi") {
      bool tutti = true;
      for (auto it = o.begin(); it != o.end(); ++it)
        tutti = scheda_.ImpostaCampo(it.key(), it.value().toVariant()) && tutti;
      scheda_.CBFamExit();
      return tutti;
    }
    if (nome == "digita") return scheda_.Digita(a[0].toString(), a[1].toString());
    if (nome == "prezzi") return scheda_.BCalcolaPrezziClick();
    if (nome == "manodopera") return scheda_.ManodoperaVisibile() && scheda_.BManodoperaClick() > 0;
    if (nome == "collocazione") {
      bool tutti = true;
      for (auto it = o.begin(); it != o.end(); ++it)
        tutti = scheda_.ImpostaPosizione(it.key(), it.value().toString()) && tutti;
      return tutti;
    }
    if (nome == "salva") return scheda_.BSalvaClick();
    if (nome == "annulla") return scheda_.BAnnullaClick();
    if (nome == "pagina") return Pagina(a.toInt());
    if (nome == "connessioni") {
      orv::ConnessioniEBarcode& c = *connessioni_;
      if (o.contains("trascina")) return c.AccettatoreDragDrop(o.value("trascina").toString());
      if (o.contains("riga") && !c.SelezionaConnessione(o.value("riga").toInteger())) return false;
      bool ok = c.Comando(orv::TagComandoConnessioni(o.value("comando").toString()));
      if (ok && o.value("campi").isObject()) {
        const QJsonObject campi = o.value("campi").toObject();
        for (auto it = campi.begin(); it != campi.end(); ++it)
          c.QueryConnessioni().SetValue(it.key(), it.value().toVariant());
        ok = c.PostaConnessione();
        c.DoQuery();
      }
      return ok;
    }
    if (nome == "barcode") {
      const QString k = o.value("comando").toString();
      const auto comando = k == "nuovo"      ? orv::ComandoBarcode::Nuovo
                           : k == "modifica" ? orv::ComandoBarcode::Modifica
                                             : orv::ComandoBarcode::Cancella;
      return connessioni_->ComandoBarcode(comando, o.value("selezionato").toString());
    }
    if (nome == "distinta") {
      if (o.contains("trascina")) return distinta_->Drop(o.value("trascina").toString());
      const QString k = o.value("comando").toString();
      if (k == kComandiDistinta.last()) return distinta_->ImpostaFlag(!distinta_->Flag());
      return distinta_->Comando(k, o.value("riga").toInteger());
    }
    if (nome == "alternativi") {
      const QChar tipo = o.value("tipo").toString().at(0);
      if (o.contains("trascina")) return alternativi_->Drop(o.value("trascina").toString(), tipo);
      return alternativi_->Comando(o.value("comando").toString(), tipo, o.value("riga").toInteger());
    }
    if (nome == "traduzione") {
      QList<orv::VoceTraduzione> voci;
      if (!scheda_.MenuTraduzioni(voci)) return false;
      const QString paese = a.toString().trimmed().toUpper();
      for (const orv::VoceTraduzione& v : voci)
        if (v.caption == paese || v.nome == paese || v.nome == "MENUTRAD_" + paese)
          return scheda_.ImpostaTraduzione(v.nome);
      return false;
    }
    return false;
  }

  // What the card and its frames show at the end, every frame read afresh.
  void Scrivi(QJsonObject& u) {
    DataSet& r = scheda_.Record();
    u.insert("articolo", r.RecordCount() > 0 || scheda_.InModifica() ? st::RecordJson(r) : QJsonObject());
    u.insert("caption", scheda_.Caption());
    const auto m = scheda_.Marcati();
    u.insert("marcati", QJsonObject{{"FAMART", m[0]}, {"CATART", m[1]}, {"CODART", m[2]},
                                    {"CODCOMPOSTO", scheda_.MarcaCompleto()}});
    orv::MemTable& c = scheda_.Collocazione();
    u.insert("collocazione",
             c.RecordCount() > 0 ? QJsonObject{{"POSIZIONE1", st::InJson(c.Value("POSIZIONE1"))},
                                               {"POSIZIONE2", st::InJson(c.Value("POSIZIONE2"))}}
                                 : QJsonObject());
    const bool conId = scheda_.Articolo() > 0;
    if (conId) {
      // The costs loaded by "Carica costi" stay beside their links.
      QJsonArray righe;
      orv::ConnessioniEBarcode nuove(dm_, r);
      nuove.InitFrame();
      for (bool ok = nuove.QueryConnessioni().First(); ok; ok = nuove.QueryConnessioni().Next()) {
        QJsonObject riga = st::RecordJson(nuove.QueryConnessioni());
        if (caricati_.contains(riga.value("ID").toInteger())) {
          riga.insert("LookDataLis", caricati_[riga.value("ID").toInteger()].first);
          riga.insert("LookNettissimo", caricati_[riga.value("ID").toInteger()].second);
        }
        righe << riga;
      }
      u.insert("connessioni", righe);
      u.insert("barcode", st::RigheJson(nuove.QBarcode()));
      orv::DistintaArticolo d(dm_, r, {});
      d.InitFrame();
      u.insert("distinta", st::RigheJson(d.Lista()));
      orv::AlternativiArticolo a(dm_, r);
      a.InitFrame();
      u.insert("alternativi", st::RigheJson(a.Lista(u'A')));
      u.insert("complementari", st::RigheJson(a.Lista(u'C')));
    } else {
      for (const char* k : {"connessioni", "barcode", "distinta", "alternativi", "complementari"})
        u.insert(QLatin1String(k), QJsonArray());
    }
  }

  // The costs the links frame loaded, by link.
  void RicordaCosti() {
    if (!connessioni_) return;
    orv::MemTable& p = connessioni_->TMemPrezzi();
    for (bool ok = p.First(); ok; ok = p.Next())
      caricati_[p.Value("ID").toLongLong()] = {p.Value("DATALIS").toString(),
                                              p.Value("NETTISSIMOLIS").toString()};
  }

 private:
  using DataSet = orv::DataSet;
  void Ricarica() {
    if (!scheda_.InModifica()) scheda_.Ricarica();
  }

  orv::TDM_RK& dm_;
  orv::SchedaArticolo scheda_;
  std::unique_ptr<orv::DistintaArticolo> distinta_;
  std::unique_ptr<orv::AlternativiArticolo> alternativi_;
  std::unique_ptr<orv::ConnessioniEBarcode> connessioni_;
  QHash<qint64, QPair<QString, QString>> caricati_;
};

int ComandoArticolo(orv::TDM_RK& dm, const QJsonObject& r, QJsonObject& u, QString& motivo) {
  for (const QJsonValue& a : r.value("azioni").toArray())
    if (const Esito e = ControllaAzioneArticolo(a); e.codice) {
      motivo = e.motivo;
      return e.codice;
    }
  const qint64 id = r.value("carica").toInteger();
  const qint64 clone = r.value("clona").toInteger();
  Scheda s(dm, r.contains("carica") ? id : 0, r.contains("carica") ? 0 : clone);
  if (!s.scheda().Mostra() || (r.contains("carica") && id <= 0)) {
    motivo = QStringLiteral("Articolo %1 non trovato.").arg(r.contains("carica") ? id : clone);
    return st::Rifiutato;
  }
  QJsonArray esiti;
  for (const QJsonValue& a : r.value("azioni").toArray()) {
    const auto it = a.toObject().begin();
    esiti << s.Esegui(it.key(), it.value());
    s.RicordaCosti();
  }
  u.insert("esiti", esiti);
  s.Scrivi(u);
  return st::Fatto;
}

int ComandoAlbero(orv::TDM_RK& dm, const QJsonObject& r, QJsonObject& u, QString& motivo) {
  const int tipo = r.value("tipo").toInt();
  for (const QJsonValue& v : r.value("azioni").toArray()) {
    const QString nome = v.toObject().size() == 1 ? v.toObject().begin().key() : QString();
    const QJsonObject o = v.toObject().begin().value().toObject();
    const bool ok =
        (nome == "nuovo" && QStringList{"radice", "pari", "sotto"}.contains(o.value("come").toString())) ||
        (nome == "modifica" && o.contains("nodo"));
    if (!ok) {
      motivo = "azione sconosciuta: " +
               QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact));
      return st::ArgomentiErrati;
    }
  }
  orv::AlberoArticoli albero(dm, tipo);
  QJsonArray esiti;
  for (const QJsonValue& v : r.value("azioni").toArray()) {
    const QString nome = v.toObject().begin().key();
    const QJsonObject o = v.toObject().begin().value().toObject();
    const qint64 nodo = o.value("nodo").toInteger();
    const QString accorpa = o.value("accorpa_in").toVariant().toString();
    if (nome == "nuovo") {
      const QString c = o.value("come").toString();
      const auto come = c == "radice" ? orv::ComeNuovo::Radice
                        : c == "pari" ? orv::ComeNuovo::Pari
                                      : orv::ComeNuovo::Sotto;
      esiti << (albero.Nuovo(come, nodo, o.value("descrizione").toString(), accorpa) > 0);
    } else {
      orv::NodoAlbero n;
      esiti << (albero.Nodo(nodo, n) &&
                albero.Modifica(nodo, o.value("descrizione").toString(), accorpa, n.immagine));
    }
  }
  u.insert("esiti", esiti);
  orv::QueryDataSet q(dm.Connessione);
  q.SetSQL(QStringLiteral("Select * from ALBEROARTICOLI where TIPO_FAMART") +
           (tipo == 0 ? QStringLiteral("<>'S'") : QStringLiteral("='S'")) +
           QStringLiteral(" order by ID"));
  if (!q.Open()) {
    motivo = q.UltimoErrore();
    return st::Rifiutato;
  }
  u.insert("nodi", st::RigheJson(q));
  return st::Fatto;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  st::Strumento strumento(
      QStringLiteral("orv_anagrafiche"),
      QStringLiteral("uso: orv_anagrafiche [--cartella-programma DIR] <OVRK.FDB> <comando> "
                     "<JSON>|-\n  comandi: articolo, albero, articoli, inventario, importa-anagrafica, "
                     "soggetto, soggetti, ricarichi, riordini, sconti, conversioni, mef"),
      st::TutteLeComuni);
  if (const auto fine = strumento.Leggi(QCoreApplication::arguments().mid(1))) return *fine;
  const QStringList argomenti = strumento.Posizionali();
  if (argomenti.size() != 3) return strumento.Sbagliato();
  const QString comando = argomenti.at(1);
  const QStringList comandi = {"articolo", "albero", "articoli", "inventario",
                               "importa-anagrafica", "soggetto", "soggetti", "ricarichi", "riordini", "sconti", "conversioni", "mef"};
  if (!comandi.contains(comando)) return strumento.Sbagliato("comando sconosciuto: " + comando);
  QByteArray testo = argomenti.at(2).toUtf8();
  if (argomenti.at(2) == QLatin1String("-")) {
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
      return st::Rifiuta(QStringLiteral("Impossibile leggere lo standard input."), st::ArgomentiErrati);
    testo = in.readAll();
  }
  QJsonParseError errore;
  const QJsonDocument d = QJsonDocument::fromJson(testo, &errore);
  if (errore.error != QJsonParseError::NoError || !d.isObject())
    return st::Rifiuta("JSON non valido: " + errore.errorString(), st::ArgomentiErrati);
  const QJsonObject r = d.object();
  const QStringList& chiavi = comando == QLatin1String("articolo")     ? kChiaviArticolo
                              : comando == QLatin1String("albero")     ? kChiaviAlbero
                              : comando == QLatin1String("articoli")   ? st::kChiaviArticoli
                              : comando == QLatin1String("inventario") ? st::kChiaviInventario
                              : comando == QLatin1String("soggetto")   ? st::kChiaviSoggetto
                              : comando == QLatin1String("soggetti")   ? st::kChiaviSoggetti
                              : comando == QLatin1String("sconti")     ? st::kChiaviSconti
                              : comando == QLatin1String("ricarichi")  ? st::kChiaviRicarichi
                              : comando == QLatin1String("riordini")   ? st::kChiaviRiordini
                              : comando == QLatin1String("conversioni") ? st::kChiaviConversioni
                              : comando == QLatin1String("mef")        ? st::kChiaviMef
                                                                       : st::kChiaviImportaAnagrafica;
  for (const QString& k : r.keys())
    if (!chiavi.contains(k)) return st::Rifiuta("Chiave sconosciuta: " + k, st::ArgomentiErrati);
  if (!r.value("azioni").isUndefined() && !r.value("azioni").isArray())
    return st::Rifiuta(QStringLiteral("\"azioni\" deve essere un elenco."), st::ArgomentiErrati);
  auto dialoghi = std::make_unique<st::DialoghiDaRichiesta>();
  if (!st::LeggiDialoghi(r.value("dialoghi"), *dialoghi))
    return st::Rifiuta(QStringLiteral("Ogni dialogo è [esito, risultato]."), st::ArgomentiErrati);

  orv::preparaFirebirdEmbedded(qEnvironmentVariable("FIREBIRD"));
  const orv::ArrestoSuSegnale arresto(QStringLiteral("orv_anagrafiche"));
  orv::InterazioneRegistrata interazione;
  for (const QJsonValue& v : r.value("risposte").toArray()) interazione.risposte << v.toInt();
  // An import is asked for by the request itself: its confirmation is a yes.
  if (comando == QLatin1String("importa-anagrafica") && !r.contains("risposte"))
    interazione.risposte << orv::PrimoPulsante;
  // So is each scheme delete.
  if (comando == QLatin1String("ricarichi") && !r.contains("risposte"))
    for (const QJsonValue& v : r.value("azioni").toArray())
      if (v.toObject().contains("cancella")) interazione.risposte << orv::PrimoPulsante;
  orv::InterazioneTemporanea nessunaFinestra(interazione);
  QJsonObject uscita;
  Esito esito;
  {
    st::ModuloStrumento modulo(strumento, argomenti.at(0), interazione);
    if (!modulo.Aperto()) {
      esito = st::Rifiuto(modulo.Errore());
    } else {
      orv::TDM_RK& dm = modulo.dm();
      st::DialoghiDaRichiesta* chiesti = dialoghi.get();
      dm.registra<orv::IFinestreDM>(std::move(dialoghi));
      if (r.contains("utente")) st::ImpostaUtente(dm, r.value("utente").toString());
      if (comando == QLatin1String("articolo"))
        esito.codice = ComandoArticolo(dm, r, uscita, esito.motivo);
      else if (comando == QLatin1String("albero"))
        esito.codice = ComandoAlbero(dm, r, uscita, esito.motivo);
      else if (comando == QLatin1String("articoli"))
        esito.codice = st::ComandoArticoli(dm, r, uscita, esito.motivo);
      else if (comando == QLatin1String("inventario"))
        esito.codice = st::ComandoInventario(dm, r, uscita, esito.motivo);
      else if (comando == QLatin1String("soggetto"))
        esito.codice = st::ComandoSoggetto(dm, r, uscita, esito.motivo);
      else if (comando == QLatin1String("soggetti"))
        esito.codice = st::ComandoSoggetti(dm, r, uscita, esito.motivo);
      else if (comando == QLatin1String("ricarichi"))
        esito.codice = st::ComandoRicarichi(dm, r, uscita, esito.motivo);
      else if (comando == QLatin1String("riordini"))
        esito.codice = st::ComandoRiordini(dm, r, uscita, esito.motivo);
      else if (comando == QLatin1String("conversioni"))
        esito.codice = st::ComandoConversioni(dm, r, uscita, esito.motivo);
      else if (comando == QLatin1String("mef"))
        esito.codice = st::ComandoMef(dm, r, uscita, esito.motivo);
      else if (comando == QLatin1String("sconti"))
        esito.codice = st::ComandoSconti(dm, r, uscita, esito.motivo);
      else
        esito.codice = st::ComandoImportaAnagrafica(dm, r, uscita, esito.motivo);
      QJsonArray messaggi;
      for (const QString& t : interazione.testi()) messaggi << t;
      uscita.insert("messaggi", messaggi);
      uscita.insert("dialoghi", chiesti->chiesti);
    }
  }
  if (esito.codice == st::Rifiutato && uscita.contains("errori"))
    return st::RifiutaJson(uscita, esito.motivo, esito.codice);
  if (esito.codice != 0) return st::Rifiuta(esito.motivo, esito.codice);
  st::ScriviJson(uscita, true);
  return st::Fatto;
}
