#pragma once
// The rows the fixed-asset windows edit: assets, their movements, the category accounts and the
// settings of section "Cespiti". Values go to the database as bound parameters; each save is
// one transaction.
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <utility>

#include "accounting/books/assets/Cespiti.h"

namespace orv::contabilita {

class TDM;

struct SchedaCespite {
  qint64 CODICE = 0;  // 0: a new asset, coded on save
  QString DESCRIZIONE, CATEGORIA;
  int PERIODI = 0;
  double ORDINARIO = 0, ANTICIPATO = 0, PRIMO_ANNO = 0, INDEDUCIBILE = 0;
  QString AMMORTAMENTO_IN_CONTO = QStringLiteral("N"), SOSPENDI_CALCOLO = QStringLiteral("N");
  double VALORE_CONTABILE = 0, FONDO_AMMORTAMENTI = 0, RESIDUO = 0, IMPORTO_CESSIONE = 0, MINUS_PLUSVALENZA = 0;
};

QList<SchedaCespite> ElencoCespiti(TDM& dm);
// False with the engine's words; a new asset gets its code (SP_GEN_CESPITI_ID).
bool SalvaCespite(TDM& dm, SchedaCespite& c, QString* errore);
bool EliminaCespite(TDM& dm, qint64 codice, QString* errore);

// A movement with MASTER_ID 0 is inserted (its key from the table's trigger), else updated.
bool SalvaMovimento(TDM& dm, const MovimentoCespite& m, QString* errore);
bool EliminaMovimento(TDM& dm, qint64 masterId, QString* errore);
// The texts of the kinds 0 to 5, as the kind list shows them.
const QStringList& TipiMovimento();

struct CategoriaCespite {
  qint64 MASTER_ID = 0;
  QString CONTO, CSP, DESCR, CONTO_AMMORTAMENTO, CONTO_FONDO_AMMORTAMENTO, CONTO_FONDO_SVALUTAZIONE;
};
// The sub-accounts of the configured parents ("Immateriali", "Materiali", "Finanziari"; a
// blank one counts for nothing), by code.
QList<CategoriaCespite> CategorieCespiti(TDM& dm);
// The three posting accounts of every row, in one transaction: all or nothing.
bool SalvaCategorie(TDM& dm, const QList<CategoriaCespite>& categorie, QString* errore);

// The settings of section "Cespiti" with the captions of their fields.
const QList<std::pair<QString, QString>>& ContiCespiti();

}  // namespace orv::contabilita
