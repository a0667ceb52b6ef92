#pragma once
// Articles of the wholesalers' price lists for items and document rows: the search in the
// price-list library in its fixed order of fields, the equivalent codes of other manufacturers'
// prefixes, and the articles XML turned into document rows and article data.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

#include "core/datamodule/ServiziDM.h"

namespace orv {

class TDM_RK;

// One call of the library's "ESTRAIARTICOLO": (list, search value, search field, discount
// sheet) -> the articles XML, or an empty text when nothing matched.
using RicercaListino = std::function<QString(const QString& listino, const QString& valore,
                                             const QString& campo, const QString& scheda)>;

// The search of the main data module (TDM_RK::GetArticoloXMLDaTarvessa). Without its own
// search it asks the library through Lancia_DLL_Listini; a failure of the binding reads as
// no article.
class ArticoliTarvessa : public IArticoliListino {
 public:
  explicit ArticoliTarvessa(TDM_RK& dm, RicercaListino ricerca = {});

  int GetArticoloXMLDaTarvessa(QString& xmlres, const QString& listino,
                               const QString& nome_campo_ricerca,
                               const QString& valore_campo_ricerca,
                               const QString& listino_sigla_di_partenza,
                               const QString& scheda_sconto) override;

 private:
  TDM_RK& dm_;
  RicercaListino ricerca_;
};

// True for the Metel list's names ("MET", "METEL", "LISTINI_METEL").
bool ListinoMetel(const QString& listino);

// Candidate codes of the article under the destination list's manufacturer codes, each once, in
// the order found (PRECODICI of the conversion database when it is open, then TABCONVERSIONI).
// Empty when an input is missing or both lists are the same. Throws ErroreDati.
QStringList GetNuoviCodiciDaProvare(TDM_RK& dm, const QString& listino_di_partenza,
                                    const QString& sigla_di_partenza,
                                    const QString& codice_di_partenza,
                                    const QString& listino_di_destinazione);

// The articles XML as two arrays with one element per RIGA: `_v1` rows of 19 values (the
// layout of InserisciRigaManuale), `_v2` articles of 30 values. False, both left as they were,
// when the text is not an ARTICOLI XML with rows.
bool ListiniToVariant(const QVariant& xmlstring, QVariant& _v1, QVariant& _v2,
                      const QString& listino_provenienza);

}  // namespace orv
