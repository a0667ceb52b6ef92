#pragma once
// Any other fixed-width text list (format 2000) through the layout the user drew: each line one
// article, each field from its start-length position, constant or default, numbers and the date
// in the layout's reading formats. A group already loaded is replaced, merged or left alone as
// the user answers; the layout is kept in the group's catalogue rows under the file's name.
#include <array>
#include <memory>

#include "importer/LettoreTestoListino.h"
#include "importer/TracciatoImportazione.h"

namespace orv {

class ImportaTXT : public LettoreTestoListino {
 public:
  using LettoreTestoListino::LettoreTestoListino;

  static QString Domanda();
  // The three answers of the question, as button captions.
  static constexpr char Pulsanti[] = "Sì;OK;Annulla";

  bool Sostituisce() const override { return sostituisce_; }
  int Lotto() const override { return 500; }
  int Logo() const override { return 8; }
  bool SvuotaCatalogo() const override { return false; }
  QString GruppoDelFile() const override { return gruppo_; }
  std::optional<QByteArray> Configurazione() const override;
  QString NomeFileCatalogo() const override { return contesto_.nomeFile; }
  bool Apri() override;
  Esito Leggi(RigaListino& riga) override;

 private:
  // A field of the layout, read once at opening: its start-length on the line, and what stands
  // for it when the line holds nothing there (the constant typed, then the default).
  struct Campo {
    bool dallaRiga = false;
    TracciatoImportazione::DalAl dove;
    QString formato;
    int lunghezza = 0;  // of a text
    QString testo;
    std::optional<double> numero;
    std::optional<qint64> intero;
    std::optional<QDate> data;
  };
  Campo campo(const QString& nome) const;
  // The value a setting that is no place on the line stands for: its text in quotes, else the
  // setting itself, read by `leggi`.
  template <typename Leggi>
  auto sostituto(const QString& nome, Leggi leggi) const {
    const QString s = t_->Valore(nome);
    decltype(leggi(s)) v;
    if (s.contains(u'"')) v = leggi(TracciatoImportazione::Interno(s));
    if (!s.isEmpty() && !v) v = leggi(s);
    return v;
  }
  Campo campoTesto(const QString& nome, int lunghezza) const;
  Campo campoNumero(const QString& nome) const;
  Campo campoIntero(const QString& nome) const;
  Campo campoData(const QString& nome) const;
  // The characters of the field's place on the current line, trimmed; empty when it has none.
  QString posizione(const Campo& c) const;
  QString testo(const Campo& c) const;
  double numero(const Campo& c) const;
  qint64 intero(const Campo& c) const;
  QDate data(const Campo& c) const;

  enum CampoTesto { Sigla, Codice, Codice2, Ean, Descrizione, Um, CodFamsco, DesFamsco, CodFamstat,
                    DesFamstat, Produttore, Valuta, NumeroTesti };
  std::array<Campo, NumeroTesti> testi_;
  Campo listino_, nettoBase_, nettissimo_, pezzi_, dataAgg_;
  std::array<Campo, 5> base_, extra_;
  std::shared_ptr<const TracciatoImportazione> t_;
  QString gruppo_;
  bool sostituisce_ = true;
};

}  // namespace orv
