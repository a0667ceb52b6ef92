#pragma once
// Windows are opened by an integer window-kind code. Each registered code carries the component
// name under which an open window is found again (shown and brought forward) instead of being
// made twice. The subsystems register their codes at start-up; a code nobody registered opens
// nothing.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <map>

namespace orv {

class TDM_RK;

struct VoceFinestra {
  // Makes the window, without parent; the opener names it and owns it.
  std::function<QWidget*(int quale, const QVariant& parametri)> crea;
  // The window's component name for the code and its parameters.
  std::function<QString(int quale, const QVariant& parametri)> nome;
  // Optional question or check before anything else, also when the window is open; false stops.
  std::function<bool(int quale, const QVariant& parametri)> prima;
  // Runs on the window found or made, before it is shown (e.g. a menu command of the window).
  std::function<void(QWidget* finestra, int quale, const QVariant& parametri)> azione;
  // A code whose window belongs to its subsystem (a new document): after the gate the opener
  // runs these steps instead, and finds, names and owns nothing.
  std::function<void(int quale, const QVariant& parametri)> passi;
  // The class a window found under the name must have; another one is refused.
  const QMetaObject* classe = nullptr;
  // Made anew on each call and run with exec; gone when it returns.
  bool modale = false;
  bool sempreNuova = false;  // e.g. the configuration parameters window
  bool nascosta = false;     // made or found without being shown
};

class ApriFinestre : public QObject {
  Q_OBJECT
 public:
  // The opener of the data module's windows (made on first use, owned by the module).
  static ApriFinestre& di(TDM_RK& dm);

  ApriFinestre() = default;
  ~ApriFinestre() override;

  void registra(int quale, VoceFinestra voce);
  void registra(std::initializer_list<int> codici, const VoceFinestra& voce);
  bool registrato(int quale) const { return voci_.count(quale) > 0; }

  // Finds the window by its component name and shows it, or makes, names and shows a new one;
  // the parameters are the code's (TDM_RK::ParametriFinestra). Answers the window, or nullptr
  // when the code is unknown, its gate said no, the window found is of another class (the user
  // is told), it was modal (closed by the time this returns) or ran its own steps.
  QWidget* OperazioneSuFinestra(int quale, const QVariant& parametri = QVariant());

  QWidget* trova(const QString& nomeComponente) const;
  // Component name of a registered code with its parameters; empty for an unknown code.
  QString NomeComponente(int quale, const QVariant& parametri) const;

 private:
  std::map<int, VoceFinestra> voci_;
  QHash<QString, QPointer<QWidget>> aperte_;
};

}  // namespace orv
