#pragma once
// Documents shared between desks: the advisory edit lock kept in DOCAPERTI and the change of a
// document's holder or goods destination.
#include <QString>

#include "core/datamodule/ServiziDM.h"

namespace orv {

class TDM_RK;

class DocumentiCondivisi : public IDocumentiCondivisi {
 public:
  explicit DocumentiCondivisi(TDM_RK& dm);

  // Taking: true when the caller may edit (no lock, or the user took it over); a database
  // error refuses the edit. Giving back removes only the current user's rows; always true.
  bool TryLockDocumento(qint64 doc, bool do_lock) override;
  void CambiaIntestatarioDocumento(int tipo, qint64 old_intestatario, qint64 new_intestatario,
                                   qint64 id_documento, const QString& resa, const QString& cons,
                                   const QString& imba, const QString& pag, const QString& banca,
                                   const QString& banca_interna) override;

  // The login's user name, or the workstation's user identifier when nobody logged in.
  QString UtenteCorrente() const;

 private:
  TDM_RK& dm_;
};

}  // namespace orv
