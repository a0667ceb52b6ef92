#pragma once
// The frames of the item and subject cards' pages that belong to later subsystems (attachments,
// stock movements, orders, jobs, contracts, plants, visits, documents, deadlines): each
// registers, by the page's name, how its frame is made on the page and set up with the card's
// parameters. A page nobody registered stays empty.
#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>
#include <map>

class QWidget;

namespace orv {

class TDM_RK;

// The pages of the item card whose frame comes from a later subsystem.
inline constexpr char PaginaDocumentazione[] = "FRAMEDOC";
inline constexpr char PaginaMovimenti[] = "FrameMovMag";
inline constexpr char PaginaOrdini[] = "FrameOrdiniSuArt";
// The subject card's further pages (the attachments, movements and orders are the ones above).
inline constexpr char PaginaCommesse[] = "FrameCommesse";
inline constexpr char PaginaContratti[] = "FrameContratti";
inline constexpr char PaginaImpianti[] = "FrameImpianti";
inline constexpr char PaginaScadManut[] = "FrameScadManut";
inline constexpr char PaginaElencoDoc[] = "FrameElencoDoc";
inline constexpr char PaginaScadenzeSoggetto[] = "FrameScadenzeCli";

// Makes the frame as a child of `pagina`, named `nome`, set up with `parametri`; null when it
// cannot.
using CreaFramePagina =
    std::function<QWidget*(QWidget* pagina, const QString& nome, const QVariantList& parametri)>;

class RegistroPagineArticolo : public QObject {
  Q_OBJECT
 public:
  // Kept as a child of the data module.
  static RegistroPagineArticolo& di(TDM_RK& dm);

  void registra(const QString& pagina, CreaFramePagina crea) { voci_[pagina] = std::move(crea); }
  bool registrata(const QString& pagina) const { return voci_.count(pagina) > 0; }
  QWidget* crea(const QString& pagina, QWidget* su, const QString& nome,
                const QVariantList& parametri) const;

 private:
  explicit RegistroPagineArticolo(QObject* parent) : QObject(parent) {}
  std::map<QString, CreaFramePagina> voci_;
};

}  // namespace orv
