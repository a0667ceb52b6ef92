#pragma once
// Settings held in memory as one INI text (sections and keys compared without regard to case),
// parsed by the suite's INI reader.
#include <QString>
#include <memory>

namespace orv {
class IniFile;
}

namespace orv::contabilita {

class ImpostazioniIni {
 public:
  ImpostazioniIni();
  ~ImpostazioniIni();
  ImpostazioniIni(const ImpostazioniIni&) = delete;
  ImpostazioniIni& operator=(const ImpostazioniIni&) = delete;

  // Replaces the whole content; an empty text gives empty settings.
  void impostaTesto(const QString& testo);
  // The whole content, lines separated by CR LF.
  QString testo() const;

  QString leggi(const QString& sezione, const QString& chiave, const QString& predefinito) const;
  void scrivi(const QString& sezione, const QString& chiave, const QString& valore);
  void svuota() { impostaTesto(QString()); }

 private:
  std::unique_ptr<IniFile> ini_;
};

}  // namespace orv::contabilita
