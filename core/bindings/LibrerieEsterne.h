#pragma once
// What the main data module keeps of the libraries it loads: the loaded modules behind the
// 32-bit handles of its fields, and the small helpers every binding shares.
#include <QLibrary>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

namespace orv {

class LibrerieEsterne {
 public:
  // A loaded module and the handle value the data module's field shows for it.
  struct Modulo {
    std::unique_ptr<QLibrary> libreria;
    quint32 handle = 0;
  };

  // Loads `percorso` (an absolute path, never searched for) into `m`; the new handle, 0 when
  // the file could not be loaded.
  quint32 carica(Modulo& m, const QString& percorso);
  // Unloads and forgets the module (the system unmaps it when nothing else holds it).
  static void scarica(Modulo& m);
  // The export, or null when the module lacks it (or is not loaded).
  static QFunctionPointer funzione(const Modulo& m, const char* nome);

  Modulo listini;
  Modulo ludrafin;
  Modulo contatti;

 private:
  quint32 ultimoHandle_ = 0;
};

// The file of a library beside the program: `nomedll` when given, else `nomePredefinito` in
// `cartella`.
QString FileLibreria(const QString& nomedll, const QString& cartella, const char* nomePredefinito);
// Element `i` of a parameter array (an empty Variant past its end or when not an array).
QVariant ElementoParametri(const QVariant& par, int i);
// A date handed to a library as a real: days since 30 December 1899 with the time as fraction.
// Numbers pass unchanged.
double DataComeReale(const QVariant& valore);

}  // namespace orv
