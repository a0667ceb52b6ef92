#pragma once
// The look of every window: one of ten skins, the user's alternating row colours and the menu
// bar's position, kept per user in SKINCONFIG.txt; SettaGrafica applies them to a window.
#include <QColor>
#include <QObject>
#include <QStyledItemDelegate>
#include <QString>
#include <QVariant>

class QWidget;
class QAbstractItemView;

namespace orv {

struct SkinInfo {
  int indice;
  const char* nome;
  QColor didascalia;       // caption colour of panels and headers
  QColor testoDidascalia;  // caption text
  QColor testoGruppo;      // group rows' text
  QColor sfondoGriglia;    // grid background
  QColor gruppo;           // group rows' background
};

class TDMSkin : public QObject {
  Q_OBJECT
 public:
  static constexpr int NumeroSkin = 10;

  // `cartellaUtente` empty: the per-user folder OV.
  explicit TDMSkin(const QString& cartellaUtente = QString(), QObject* parent = nullptr);

  void LeggiConfigurazione();
  void ScriviConfigurazione(const QString& cosa, const QString& valore);
  void SettaGrafica(QWidget* contenitore, int dimensione, bool navigatoreStandard);

  int Idx_Skin = 1;
  int Posizione_Menu = 0;
  QString FILE_CONFIGURAZIONE_SKIN;
  QColor coloreRigaPari;
  QColor coloreRigaDispari;

  static const SkinInfo& skin(int indice);  // out of 0..9 gives skin 0
  static QColor coloreWindows(qint64 valore);
  const SkinInfo& skinCorrente() const { return skin(Idx_Skin); }

  // Grid rows marked deleted: CANCELLATO "S", or _CANCELLATO "S" when CANCELLATO is "N" or
  // missing.
  static bool rigaCancellata(const QVariant& cancellato, const QVariant& cancellatoAlt);

 private:
  void leggiColoriRighe();
  void applicaAVista(QAbstractItemView* vista, bool navigatoreStandard);
};

// Draws the focused row of a grid in the row colours (red on yellow when deleted), bold.
class RigaSkinDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  RigaSkinDelegate(const TDMSkin& skin, QObject* parent);
  void initStyleOption(QStyleOptionViewItem* opt, const QModelIndex& index) const override;

 private:
  QColor pari_, dispari_;
};

}  // namespace orv
