#pragma once
// The main data module of a tool on its database file, as Orvilant_RK starts it: the tool's
// program folder, its services registered, messages and questions kept by the tool.
#include <QString>
#include <memory>

namespace orv {
class InterazioneRegistrata;
class TDM_RK;
}  // namespace orv

namespace orv::strumento {

class Strumento;

class ModuloStrumento {
 public:
  // Opens `file` as the tool opens its databases (Strumento::Apri).
  ModuloStrumento(const Strumento& strumento, const QString& file,
                  InterazioneRegistrata& interazione);
  ~ModuloStrumento();
  // Whether the database opened; when not, Errore() says why.
  bool Aperto() const { return errore_.isEmpty(); }
  // "Database non aperto: " and the missing file or the engine's words.
  const QString& Errore() const { return errore_; }
  TDM_RK& dm() { return *dm_; }

 private:
  std::unique_ptr<TDM_RK> dm_;
  QString errore_;
};

}  // namespace orv::strumento
