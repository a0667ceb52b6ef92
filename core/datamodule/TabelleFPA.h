#pragma once
// The fixed code lists of the electronic invoice (tax regimes, payment methods, natures, funds,
// document types, VAT due times), loaded from a downloaded workbook into six code tables.
#include <QList>
#include <QString>
#include <array>
#include <functional>

namespace orv {

struct CodiceDescrizione {
  QString CODICE;
  QString DESCRIZIONE;
};

class TabelleFPA {
 public:
  // Downloads `url` into `destinazione`; false when it fails (the file then left as it was).
  using Scaricatore = std::function<bool(const QString& url, const QString& destinazione)>;

  enum Tabella { TRegimeFiscale, TModalitaPagamento, TNatura, TTipoCassa, TTipoDocumento,
                 TEsigibilita, NumeroTabelle };

  static constexpr char IndirizzoPredefinito[] =
      "https://download.orvilant.it/downloads/Varie/TabFPA.zip";
  static constexpr char NomeFoglio[] = "TabelleFPA.xls";

  // `cartellaUtente`: the per-user folder; the workbook lives in its FPA folder.
  TabelleFPA(QString cartellaUtente, QString indirizzo, Scaricatore scarica);

  // 0 loaded (or already loaded when not forced); 155 the download failed but a workbook was
  // there and was loaded; -201 no workbook; -11, -21 ... -61 sheet 1..6 failed.
  int AggiornaTabelleFPA(bool forzaDownload);

  const QList<CodiceDescrizione>& tabella(Tabella t) const { return tabelle_[t]; }
  QString cartella() const;

 private:
  bool scaricaESostituisci();
  int caricaFogli(const QString& foglio);

  QString cartellaUtente_;
  QString indirizzo_;
  Scaricatore scarica_;
  std::array<QList<CodiceDescrizione>, NumeroTabelle> tabelle_;
};

}  // namespace orv
