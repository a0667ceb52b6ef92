#pragma once
// The columns of the statements every document data module of a program opens on the main
// connection (its lookup tables, the loads of a stored document, the rows a derived document
// copies, the holder of a new one): read from the driver once per main data module, made at the
// first document, after the start-up's structure check.
#include <memory>

#include "core/datamodule/RegistroServizi.h"
#include "platform/dataset/StruttureLetture.h"

namespace orv {

class TDM_RK;

struct StruttureDocumenti : StruttureLetture {};

template <>
struct Servizio<StruttureDocumenti> : Facoltativo {
  static constexpr char nome[] = "StruttureDocumenti";
  static std::unique_ptr<StruttureDocumenti> predefinito(TDM_RK&) {
    return std::make_unique<StruttureDocumenti>();
  }
};

}  // namespace orv
