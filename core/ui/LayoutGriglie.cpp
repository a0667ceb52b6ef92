#include "core/ui/LayoutGriglie.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTreeView>
#include <QWidget>

#include "core/ui/TWDialogs_RK.h"
#include "core/util/FileCsvExcel.h"
#include "core/util/MostraMessaggio.h"
#include "platform/Codifica.h"
#include "platform/IniFile.h"
#include "platform/Percorsi.h"
#include "platform/griglia/GrigliaOrv.h"
#include "platform/griglia/ModelloRaggruppato.h"

namespace orv {

namespace {

const QString kPredefinita = QStringLiteral("PREDEFINITA");
const QString kPosizione = QStringLiteral("POSIZIONE");

QString prefisso(const QString& nomeGriglia) { return "_IMPO_" + nomeGriglia + "_"; }

bool cancellaSeEsiste(const QString& percorso) {
  return QFileInfo::exists(percorso) && QFile::remove(percorso);
}

bool visitaGruppi(const QTreeView* vista, const ModelloRaggruppato* m, const QModelIndex& padre) {
  for (int r = 0; r < m->rowCount(padre); ++r) {
    const QModelIndex i = m->index(r, 0, padre);
    if (!m->isGruppo(i)) return true;  // data rows do not count, and share no level with groups
    if (!vista->isExpanded(i)) return false;
    if (!visitaGruppi(vista, m, i)) return false;
  }
  return true;
}

}  // namespace

QString NomeImpostazioneValido(const QString& nome) {
  QString r;
  for (const QChar ch : nome.toUpper())
    if ((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || ch == '_') r += ch;
  return r;
}

LayoutGriglie::LayoutGriglie(QString cartellaGriglie) : cartella_(std::move(cartellaGriglie)) {}

QString LayoutGriglie::FileImpostazione(const QString& nomeGriglia, const QString& nome) const {
  return QDir(cartella_).filePath(prefisso(nomeGriglia) + nome + ".txt");
}

QString LayoutGriglie::NomeDaFile(const QString& nomeGriglia, const QString& nomeFile) {
  const QString p = prefisso(nomeGriglia);
  if (!nomeFile.startsWith(p, Qt::CaseInsensitive) ||
      !nomeFile.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive) ||
      nomeFile.size() <= p.size() + 4)
    return {};
  return NomeImpostazioneValido(nomeFile.mid(p.size(), nomeFile.size() - p.size() - 4));
}

QString LayoutGriglie::SezioneVista(const QString& percorso) {
  QFile f(percorso);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QStringList righe = decodificaTesto(f.readAll()).split('\n');
  if (righe.size() < 4) return {};
  const QString r = righe.at(3).trimmed();
  if (!r.startsWith('[') || !r.endsWith(']')) return {};
  const int dueP = r.indexOf(':');
  return (dueP > 0 ? r.mid(1, dueP - 1) : r.mid(1, r.size() - 2)).trimmed();
}

QStringList LayoutGriglie::ElencoImpostazioni(const QString& nomeGriglia) const {
  QStringList tutti;
  ElencoFile(QDir(cartella_).filePath(prefisso(nomeGriglia) + "*"), tutti);
  QStringList elenco;
  for (const QString& f : tutti) {
    if (NomeDaFile(nomeGriglia, f).isEmpty()) continue;
    // The mask also matches the layouts of a grid named e.g. grid + "_RIGHE": our files carry
    // their grid's name as view section, which tells them apart.
    const QString vista = SezioneVista(QDir(cartella_).filePath(f));
    if (!vista.isEmpty() && vista.compare(nomeGriglia, Qt::CaseInsensitive) != 0) continue;
    elenco << f;
  }
  return elenco;
}

QString LayoutGriglie::percorso(const QString& file) const {
  if (file.isEmpty()) return {};
  const QFileInfo fi(file);
  if (fi.isAbsolute()) return fi.filePath();
  return QDir(cartella_).filePath(file);
}

bool LayoutGriglie::salva(GrigliaOrv* griglia, const QString& nomeGriglia, const QString& nome) const {
  if (!griglia || nome.isEmpty() || !assicuraCartella(cartella_)) return false;
  IniFile ini(FileImpostazione(nomeGriglia, nome));  // not loaded: the file is written anew
  griglia->salvaLayout(ini, nomeGriglia);
  return ini.salva();
}

bool LayoutGriglie::ripristina(GrigliaOrv* griglia, const QString& p) const {
  if (!griglia || p.isEmpty() || !QFileInfo(p).isFile()) return false;
  IniFile ini(p);
  return ini.carica() && griglia->ripristinaLayout(ini);
}

bool LayoutGriglie::SalvaRipristinaGriglia(GrigliaOrv* griglia, const QString& nomeGriglia,
                                           QString& nome, const QString& file, int operazione,
                                           QWidget* proprietario) {
  switch (operazione) {
    case SalvaPredefinita:
      nome = kPredefinita;
      return salva(griglia, nomeGriglia, nome);
    case CancellaPredefinita:
      return cancellaSeEsiste(FileImpostazione(nomeGriglia, kPredefinita));
    case SalvaConNome: {
      if (!griglia) return false;
      TWDialogs_RK d(proprietario);
      d.valore_default = QVariantList{nome};
      d.SetTipo(TWDialogs_RK::Testo);
      d.SetCaption(QStringLiteral("Nome configurazione"));
      if (d.Esegui() != QDialog::Accepted) return false;
      const QString scelto = NomeImpostazioneValido(d.risultato.toList().value(0).toString());
      // A name with no valid character would write "_IMPO_<grid>_.txt", a layout no one can name.
      if (scelto.isEmpty()) return false;
      nome = scelto;
      return salva(griglia, nomeGriglia, nome);
    }
    case Scegli: {
      if (!griglia) return false;
      const QStringList files = ElencoImpostazioni(nomeGriglia);
      if (files.isEmpty()) return false;
      QVariantList nomi;
      int corrente = 0;
      for (int i = 0; i < files.size(); ++i) {
        const QString n = NomeDaFile(nomeGriglia, files.at(i));
        if (n == nome) corrente = i;
        nomi << n;
      }
      TWDialogs_RK d(proprietario);
      d.lista_input = nomi;
      d.valore_default = QVariantList{corrente};
      d.SetTipo(TWDialogs_RK::Opzioni);
      d.SetCaption(QStringLiteral("Scelta impostazione"));
      if (d.Esegui() != QDialog::Accepted) return false;
      const int scelta = d.risultato.toList().value(0, -1).toInt();
      if (scelta < 0 || scelta >= files.size()) return false;
      if (!ripristina(griglia, QDir(cartella_).filePath(files.at(scelta)))) return false;
      nome = nomi.at(scelta).toString();
      return true;
    }
    case Ripristina: {
      const QString p = percorso(file);
      if (!p.isEmpty() && QFileInfo(p).isFile()) return ripristina(griglia, p);
      return ripristina(griglia, FileImpostazione(nomeGriglia, kPredefinita));
    }
    case Cancella:
      return cancellaSeEsiste(percorso(file));
    case SalvaNominata: {
      const QString valido = NomeImpostazioneValido(file);
      if (valido.isEmpty()) return false;
      nome = valido;
      return salva(griglia, nomeGriglia, nome);
    }
    default:
      return false;
  }
}

bool LayoutGriglie::SalvaRipristinaPosizione(QWidget* finestra, const QString& nomeFinestra,
                                             int& altezza, int& larghezza, int& sinistra, int& alto,
                                             int modo, QWidget* proprietario) {
  if (!assicuraCartella(cartella_)) {
    MostraMessaggio(QStringLiteral("Impossibile creare la cartella delle impostazioni:\r") + cartella_,
                    TMErrore, QStringLiteral("OK"), proprietario);
    return false;
  }
  const QString p = QDir(cartella_).filePath("_POS_" + nomeFinestra + ".txt");
  switch (modo) {
    case ScriviAltoSinistra:
    case ScriviTutto: {
      if (finestra) {
        alto = finestra->y();
        sinistra = finestra->x();
        altezza = finestra->height();
        larghezza = finestra->width();
      }
      IniFile ini(p);
      ini.carica();  // mode 1 keeps a stored size
      ini.impostaValore(kPosizione, "T", QString::number(alto));
      ini.impostaValore(kPosizione, "L", QString::number(sinistra));
      if (modo == ScriviTutto) {
        ini.impostaValore(kPosizione, "H", QString::number(altezza));
        ini.impostaValore(kPosizione, "W", QString::number(larghezza));
      }
      return ini.salva();
    }
    case Leggi: {
      IniFile ini(p);
      const bool trovato = ini.carica();
      const auto leggi = [&](const char* chiave) {
        bool ok = false;
        const int v = ini.valore(kPosizione, chiave, "").trimmed().toInt(&ok);
        return ok ? v : Mancante;
      };
      alto = leggi("T");
      sinistra = leggi("L");
      altezza = leggi("H");
      larghezza = leggi("W");
      if (finestra && trovato) {
        QPoint pos = finestra->pos();
        if (alto != Mancante) pos.setY(qMax(0, alto));
        if (sinistra != Mancante) pos.setX(qMax(0, sinistra));
        finestra->move(pos);
        // A size of zero or less would leave the window unusable.
        QSize dim = finestra->size();
        if (altezza != Mancante && altezza > 0) dim.setHeight(altezza);
        if (larghezza != Mancante && larghezza > 0) dim.setWidth(larghezza);
        finestra->resize(dim);
      }
      return trovato;
    }
    case CancellaPosizione:
      return cancellaSeEsiste(p);
    default:
      return false;
  }
}

bool GrigliaIsEspansa(const GrigliaOrv* GrigliaView) {
  if (!GrigliaView) return true;
  return visitaGruppi(GrigliaView->vista(), GrigliaView->modelloGruppi(), {});
}

}  // namespace orv
