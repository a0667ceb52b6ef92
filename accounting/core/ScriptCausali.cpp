/*
 * Runs a causal's JavaScript source in a QJSEngine and hands results and errors back to C++.
 * Carica builds an engine, publishes the globals DM and TUnaReg and evaluates the source; Chiama
 * then calls a routine of that source in the same engine, so Carica has to come first. A script's
 * call passes through a frozen facade object to Nativo::chiama, which finds a lambda by name, and
 * the lambda works on the TDM or on a dataset. Exceptions from the lambdas turn into JavaScript
 * errors in Nativo::chiama, and uncaught ones reach the caller as an Esito.
 */
#include "accounting/core/ScriptCausali.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJSEngine>
#include <QJSValueIterator>
#include <QSqlError>
#include <functional>

#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/TDM.h"
#include "platform/FormatoItaliano.h"
#include "platform/dataset/DataSetInCache.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv::contabilita {

namespace {

// Thrown by the natives: becomes a JavaScript Error with the text.
struct ErroreScript {
  QString testo;
};

// Builds the objects a script sees around a native one, which stays in the closure: only the
// listed names can be called, and the objects are frozen.
constexpr char kFacciata[] = R"JS(
(function (n, nomi, proprieta) {
  var o = {};
  nomi.forEach(function (nome) {
    o[nome] = function () { return n.chiama(nome, Array.prototype.slice.call(arguments)); };
  });
  proprieta.forEach(function (nome) {
    Object.defineProperty(o, nome, { get: function () { return n.chiama(nome, []); } });
  });
  if (nomi.indexOf('FieldByName') >= 0) {
    o.FieldByName = function (campo) {
      if (!n.chiama('HasField', [campo])) throw new Error('Campo non trovato: ' + campo);
      var c = {};
      var leggi = function () { return n.chiama('Valore', [campo]); };
      var scrivi = function (v) { n.chiama('Imposta', [campo, v]); };
      Object.defineProperty(c, 'Value', { get: leggi, set: scrivi });
      Object.defineProperty(c, 'AsString', {
        get: function () { var v = leggi(); return v === null || v === undefined ? '' : String(v); },
        set: function (v) { scrivi(String(v)); } });
      Object.defineProperty(c, 'AsFloat', {
        get: function () { var v = Number(leggi()); return isNaN(v) ? 0 : v; },
        set: function (v) { scrivi(Number(v)); } });
      Object.defineProperty(c, 'AsInteger', {
        get: function () { var v = parseInt(leggi(), 10); return isNaN(v) ? 0 : v; },
        set: function (v) { scrivi(parseInt(v, 10)); } });
      Object.defineProperty(c, 'IsNull', { get: function () { var v = leggi(); return v === null || v === undefined; } });
      return Object.freeze(c);
    };
  }
  return Object.freeze(o);
})
)JS";

using Metodo = std::function<QJSValue(const QJSValueList&)>;

// One native entry point per object: the name and the positional arguments.
class Nativo : public QObject {
  Q_OBJECT
 public:
  explicit Nativo(QJSEngine& motore) : motore_(motore) {}
  QHash<QString, Metodo> metodi;

  // Unpacks the array built by the facade and runs the lambda. Exceptions are converted here
  // because they must not pass through the engine's own frames.
  Q_INVOKABLE QJSValue chiama(const QString& nome, const QJSValue& argomenti) {
    const auto it = metodi.constFind(nome);
    if (it == metodi.cend()) {
      motore_.throwError(QJSValue::TypeError, "Metodo sconosciuto: " + nome);
      return {};
    }
    QJSValueList args;
    const int n = argomenti.property("length").toInt();
    for (int i = 0; i < n; ++i) args << argomenti.property(quint32(i));
    try {
      return it.value()(args);
    } catch (const ErroreScript& e) {
      motore_.throwError(e.testo);
    } catch (const ErroreDatabase& e) {
      motore_.throwError(e.testo());
    } catch (const std::exception& e) {
      motore_.throwError(QString::fromUtf8(e.what()));
    }
    return {};
  }

 private:
  QJSEngine& motore_;
};

QJSValue arg(const QJSValueList& a, int i) { return i < a.size() ? a[i] : QJSValue(); }
QString testo(const QJSValueList& a, int i) {
  const QJSValue v = arg(a, i);
  return v.isUndefined() || v.isNull() ? QString() : v.toString();
}
// Goes through a double and drops the fraction towards zero, so 2.9 gives 2; whole numbers are
// exact up to 2^53. A missing argument gives 0.
qint64 intero(const QJSValueList& a, int i) {
  const QJSValue v = arg(a, i);
  return v.isUndefined() || v.isNull() ? 0 : static_cast<qint64>(v.toNumber());
}
double numero(const QJSValueList& a, int i) {
  const QJSValue v = arg(a, i);
  return v.isUndefined() || v.isNull() ? 0.0 : v.toNumber();
}
// Follows JavaScript truthiness: a missing argument, 0 and the empty string are false, while the
// text "0" is true.
bool vero(const QJSValueList& a, int i) { return arg(a, i).toBool(); }

QJSValue facciata(QJSEngine& m, Nativo* n, const QStringList& nomi, const QStringList& proprieta) {
  QJSValue costruttore = m.evaluate(QString::fromLatin1(kFacciata));
  return costruttore.call({m.newQObject(n), m.toScriptValue(nomi), m.toScriptValue(proprieta)});
}

// A dataset as scripts move over it: TUnaReg, or a query opened by DM.OpenSql.
QJSValue cursore(QJSEngine& m, DataSet& d, std::shared_ptr<DataSet> posseduto) {
  // Created without a parent, so newQObject gives the engine ownership and the garbage collector
  // deletes it, lambdas included.
  auto* n = new Nativo(m);
  auto* ds = &d;
  // The move lambdas hold a copy of the shared pointer and live in the same table as those holding
  // the bare ds, so a query lasts as long as its cursor. With a null posseduto the dataset must
  // outlive the engine.
  auto mossa = [ds, posseduto](bool (DataSet::*f)()) {
    return [ds, f, posseduto](const QJSValueList&) { return QJSValue((ds->*f)()); };
  };
  n->metodi["First"] = mossa(&DataSet::First);
  n->metodi["Last"] = mossa(&DataSet::Last);
  n->metodi["Next"] = mossa(&DataSet::Next);
  n->metodi["Prior"] = mossa(&DataSet::Prior);
  // Turns a false from the dataset into a script error: the phrase, then the dataset's last error
  // if there is one. The pointer cosa is captured without copying the text, so pass string
  // literals.
  auto modifica = [ds](bool (DataSet::*f)(), const char* cosa) {
    return [ds, f, cosa](const QJSValueList&) {
      if (!(ds->*f)())
        throw ErroreScript{QString::fromLatin1(cosa) +
                           (ds->UltimoErrore().isEmpty() ? QString() : ": " + ds->UltimoErrore())};
      return QJSValue(true);
    };
  };
  n->metodi["Append"] = modifica(&DataSet::Append, "Riga non aggiunta");
  n->metodi["Insert"] = modifica(&DataSet::Insert, "Riga non aggiunta");
  n->metodi["Edit"] = modifica(&DataSet::Edit, "Riga non modificabile");
  n->metodi["Post"] = modifica(&DataSet::Post, "Riga non registrabile");
  n->metodi["Delete"] = modifica(&DataSet::Delete, "Riga non eliminabile");
  n->metodi["Cancel"] = [ds](const QJSValueList&) {
    ds->Cancel();
    return QJSValue(true);
  };
  // Eof, Bof and RecordCount are published as properties: a script writes TUnaReg.Eof without
  // parentheses, and the lambda runs again at each read.
  n->metodi["Eof"] = [ds](const QJSValueList&) { return QJSValue(ds->Eof()); };
  n->metodi["Bof"] = [ds](const QJSValueList&) { return QJSValue(ds->Bof()); };
  n->metodi["RecordCount"] = [ds](const QJSValueList&) { return QJSValue(ds->RecordCount()); };
  n->metodi["HasField"] = [ds](const QJSValueList& a) { return QJSValue(ds->HasField(testo(a, 0))); };
  QJSEngine* motore = &m;
  n->metodi["Valore"] = [ds, motore](const QJSValueList& a) {
    const QVariant v = ds->Value(testo(a, 0));
    // The facade's field accessors count on a real null here: AsString then gives an empty text,
    // AsFloat 0 and IsNull true.
    if (v.isNull()) return QJSValue(QJSValue::NullValue);
    // A bare date leaves as local midnight, the counterpart of toLocalTime in Imposta, so a day
    // read and written back stays the same.
    if (v.metaType().id() == QMetaType::QDate)
      return motore->toScriptValue(QDateTime(v.toDate(), QTime(0, 0)));
    return motore->toScriptValue(v);
  };
  n->metodi["Imposta"] = [ds](const QJSValueList& a) {
    const QJSValue v = arg(a, 1);
    QVariant valore;
    if (v.isDate()) valore = v.toDateTime().toLocalTime().date();
    else if (!v.isNull() && !v.isUndefined()) valore = v.toVariant();
    const int i = ds->FindField(testo(a, 0));
    // On a date field, text and numbers are converted too, so AsFloat = 45000 arrives as
    // 15/03/2023. A text that can't be read yields a null date, not an error here.
    if (i >= 0 && ds->Field(i).Tipo == TipoDato::Data && !v.isDate() && valore.isValid())
      valore = DataDaScript(v);
    if (!ds->SetValue(testo(a, 0), valore))
      throw ErroreScript{"Campo non scrivibile: " + testo(a, 0) +
                         " (la riga deve essere in modifica)"};
    return QJSValue(true);
  };
  // FieldByName has no lambda: the factory sees the name and replaces the generic method with one
  // built on HasField, Valore and Imposta. Those three stay out of the lists, so scripts reach
  // them through a field object.
  return facciata(m,
                  n,
                  {"First", "Last", "Next", "Prior", "Append", "Insert", "Edit", "Post", "Cancel",
                   "Delete", "FieldByName"},
                  {"Eof", "Bof", "RecordCount"});
}

}  // namespace

// Text is tried with leggiData first, then as an ISO date such as 2024-03-31. Whatever can't be
// read gives a null QDate and no error, which the callers pass on.
QDate DataDaScript(const QJSValue& v) {
  if (v.isDate()) return v.toDateTime().toLocalTime().date();
  // Day 0 is 30/12/1899 and the fraction is the time of day, dropped by floor: 45000.75 gives
  // 15/03/2023.
  if (v.isNumber()) return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(v.toNumber())));
  if (v.isString()) {
    const std::optional<QDate> d = leggiData(v.toString());
    if (d) return *d;
    return QDate::fromString(v.toString(), Qt::ISODate);
  }
  return {};
}

ScriptCausali::ScriptCausali(TDM& dm, QObject* parent) : QObject(parent), dm_(dm) {}
// Defined here because the header just forward-declares QJSEngine, and unique_ptr needs the
// complete type to delete it.
ScriptCausali::~ScriptCausali() = default;

// Builds the value in the current engine, so Carica must have run before.
QJSValue ScriptCausali::Data(const QDate& d) const {
  return motore_->toScriptValue(QDateTime(d, QTime(0, 0)));
}

// Dates leave as local days in the format of formatoData; objects and arrays become variant maps
// and lists that QJsonValue can take.
QVariant ScriptCausali::PerJson(const QJSValue& v) {
  if (v.isUndefined() || v.isNull()) return {};
  if (v.isDate()) return formatoData(v.toDateTime().toLocalTime().date());
  return v.toVariant(QJSValue::ConvertJSObjects);
}

ScriptCausali::Esito ScriptCausali::Carica(const QString& sorgente) {
  // Destroys the previous engine with its cursors. Values kept from it, such as Esito::valore,
  // must not be used with the new one.
  motore_ = std::make_unique<QJSEngine>();
  QJSEngine& m = *motore_;
  // The lambdas capturing this reference bind to the TDM itself, not to a local of Carica, so the
  // TDM must outlive the engine.
  TDM& dm = dm_;

  auto* n = new Nativo(m);
  auto& t = n->metodi;
  auto nulla = [](auto f) {
    return [f](const QJSValueList& a) {
      f(a);
      return QJSValue();
    };
  };
  QJSEngine* motore = &m;
  t["ExecSql"] = nulla([&dm](const QJSValueList& a) { dm.ExecSql(testo(a, 0)); });
  // The cursor's closures share ownership of the query, which outlives this lambda and goes away
  // when the engine collects the cursor or is destroyed.
  t["OpenSql"] = [&dm, motore](const QJSValueList& a) {
    auto q = std::make_shared<QueryDataSet>(dm.Conn());
    q->SetSQL(testo(a, 0));
    if (!q->Open()) throw ErroreScript{q->UltimoErrore()};
    return cursore(*motore, *q, q);
  };
  t["GetUltimaReg"] = [&dm](const QJSValueList& a) {
    return QJSValue(static_cast<double>(dm.GetUltimaReg(testo(a, 0).trimmed().toInt())));
  };
  t["ClonaFatt"] = nulla([&dm](const QJSValueList& a) {
    dm.ClonaFatt(intero(a, 0), static_cast<int>(intero(a, 1)));
  });
  t["IfEuro"] = [](const QJSValueList& a) {
    return QJSValue(TDM::IfEuro(DataDaScript(arg(a, 0)), DataDaScript(arg(a, 1))));
  };
  t["InValuta"] = [&dm](const QJSValueList& a) {
    const auto v = dm.InValuta(testo(a, 0), testo(a, 1), numero(a, 2), testo(a, 3), numero(a, 4));
    return QJSValue(v.value_or(0.0));
  };
  t["InValutaP"] = [&dm](const QJSValueList& a) {
    return QJSValue(dm.InValutaP(testo(a, 0), testo(a, 1), numero(a, 2), testo(a, 3), numero(a, 4)));
  };
  // The period is read when the script calls, not when the engine is built, so a later change of
  // dm.Periodo counts.
  t["Totalizza"] = nulla([&dm](const QJSValueList&) {
    dm.Totalizza(dm.Periodo.EAnno, dm.Periodo.EM1, dm.Periodo.EM2);
  });
  t["Totalizza1"] = nulla([&dm](const QJSValueList& a) {
    dm.Totalizza1(static_cast<int>(intero(a, 0)), dm.Periodo.EAnno, dm.Periodo.EM1, dm.Periodo.EM2);
  });
  t["_Totalizza"] = nulla([&dm](const QJSValueList& a) {
    dm._Totalizza(static_cast<int>(intero(a, 0)), DataDaScript(arg(a, 1)), DataDaScript(arg(a, 2)));
  });
  t["QueryProssimoCodice"] = [&dm](const QJSValueList& a) {
    return QJSValue(dm.QueryProssimoCodice(testo(a, 0), testo(a, 1), testo(a, 2)));
  };
  t["EstraiContoSottoConto"] = [&dm](const QJSValueList& a) {
    ContoEstratto c;
    const bool ok = dm.EstraiContoSottoConto(testo(a, 0), &c);
    // The outputs go to the object handed as second argument.
    QJSValue uscite = arg(a, 1);
    // The QJSValue refers to the script's own object, so the caller sees the new properties. They
    // are written whatever ok says.
    if (uscite.isObject()) {
      uscite.setProperty("Conto", c.Conto);
      uscite.setProperty("SottoConto", c.SottoConto);
      uscite.setProperty("Partitario", c.Partitario);
      uscite.setProperty("RagSoc", c.RagSoc);
      uscite.setProperty("PIVA", c.PIVA);
      uscite.setProperty("CF", c.CF);
    }
    return QJSValue(ok);
  };
  t["Protocolla"] = nulla([&dm](const QJSValueList& a) { dm.Protocolla(vero(a, 0)); });
  t["SaveIniFile"] = nulla([&dm](const QJSValueList&) { dm.SaveIniFile(); });
  t["LoadIniFile"] = nulla([&dm](const QJSValueList&) { dm.LoadIniFile(); });
  t["WriteStringIniFile"] = nulla([&dm](const QJSValueList& a) {
    dm.WriteStringIniFile(testo(a, 0), testo(a, 1), testo(a, 2));
  });
  t["ReadStringIniFile"] = [&dm](const QJSValueList& a) {
    return QJSValue(dm.ReadStringIniFile(testo(a, 0), testo(a, 1), testo(a, 2)));
  };
  t["AfterCreate"] = nulla([&dm](const QJSValueList&) { dm.AfterCreate(); });
  // Only the program's own configuration: a script names no other file.
  t["ConnettiDB"] = [&dm](const QJSValueList& a) {
    // A relative path is resolved against the current directory before the comparison. On a
    // mismatch no connection is attempted.
    const QString chiesto = QFileInfo(testo(a, 0)).absoluteFilePath();
    if (chiesto != QFileInfo(dm.FileConfigurazione()).absoluteFilePath()) return QJSValue(false);
    return QJSValue(dm.ConnettiDB(dm.FileConfigurazione()));
  };
  // 0 means connected and 1 not connected, the reverse of a truth value in a script's if.
  t["ConfigDB_OK"] = [&dm](const QJSValueList&) { return QJSValue(dm.Connesso() ? 0 : 1); };
  auto perCausale = [&t](const char* nome, auto f) {
    t[nome] = [f](const QJSValueList& a) { return QJSValue(f(static_cast<int>(intero(a, 0)))); };
  };
  perCausale("GetLibroIva", [&dm](int c) { return dm.GetLibroIva(c); });
  perCausale("GetTipoLibro", [&dm](int c) { return dm.GetTipoLibro(c); });
  perCausale("GetIVASospesa", [&dm](int c) { return dm.GetIVASospesa(c); });
  perCausale("GetIVASospesaStorno", [&dm](int c) { return dm.GetIVASospesaStorno(c); });
  perCausale("GetSemplificata", [&dm](int c) { return dm.GetSemplificata(c); });
  perCausale("GetReverse", [&dm](int c) { return dm.GetReverse(c); });
  perCausale("GetWizard", [&dm](int c) { return dm.GetWizard(c); });
  perCausale("GetSegno", [&dm](int c) { return dm.GetSegno(c); });
  perCausale("GetDescrCausale", [&dm](int c) { return dm.GetDescrCausale(c); });
  t["RegIsPossible"] = [&dm](const QJSValueList& a) {
    return QJSValue(dm.RegIsPossible(DataDaScript(arg(a, 0)), static_cast<int>(intero(a, 1))));
  };
  t["IsPartitario"] = [&dm](const QJSValueList& a) { return QJSValue(dm.IsPartitario(testo(a, 0))); };
  t["IsContoEconomico"] = [&dm](const QJSValueList& a) {
    return QJSValue(dm.IsContoEconomico(testo(a, 0)));
  };
  t["HasFattRef"] = [&dm](const QJSValueList& a) { return QJSValue(dm.HasFattRef(intero(a, 0))); };
  t["HasRegRef"] = [&dm](const QJSValueList& a) {
    return QJSValue(dm.HasRegRef(intero(a, 0), DataDaScript(arg(a, 1))));
  };
  t["CompletaRegistrazione"] = [&dm](const QJSValueList& a) {
    // Another causal's script would replace this engine while it runs: refused.
    Q_UNUSED(a);
    Q_UNUSED(dm);
    throw ErroreScript{QStringLiteral("CompletaRegistrazione non può essere chiamata da uno script.")};
    return QJSValue();
  };
  t["CopiaALocale"] = nulla([&dm](const QJSValueList& a) {
    dm.CopiaALocale(intero(a, 0), DataDaScript(arg(a, 1)));
  });
  t["CopiaDaLocale"] = nulla([&dm](const QJSValueList& a) {
    QString errore;
    if (!dm.CopiaDaLocale(intero(a, 0), DataDaScript(arg(a, 1)), &errore))
      throw ErroreScript{errore};
  });
  t["InviaMessaggio"] = nulla([&dm](const QJSValueList& a) {
    dm.InviaMessaggio(intero(a, 0), DataDaScript(arg(a, 1)), testo(a, 2), testo(a, 3));
  });
  t["Restructure"] = nulla([&dm](const QJSValueList&) { dm.Restructure(); });
  t["ImportoSplitPay"] = [&dm](const QJSValueList& a) {
    return QJSValue(dm.ImportoSplitPay(intero(a, 0), DataDaScript(arg(a, 1))));
  };
  t["ImportoSplitPayLocale"] = [&dm](const QJSValueList&) {
    return QJSValue(dm.ImportoSplitPayLocale());
  };

  // Must follow the last entry put into t, since the facade publishes the names present now.
  const QJSValue oggettoDM = facciata(m, n, t.keys(), {});
  const QJSValue oggettoReg = cursore(m, dm.TUnaReg(), nullptr);
  // Neither name can be replaced nor removed by a script.
  QJSValue definisci = m.evaluate(QStringLiteral(
      "(function (g, dm, reg) {"
      " Object.defineProperty(g, 'DM', { value: dm, writable: false, configurable: false });"
      " Object.defineProperty(g, 'TUnaReg', { value: reg, writable: false, configurable: false });"
      "})"));
  definisci.call({m.globalObject(), oggettoDM, oggettoReg});

  Esito e;
  // Syntax first, inside a function so that nothing runs: the text starts on line 1 still.
  const QJSValue prova = m.evaluate("(function(){" + sorgente + "\n})");
  if (prova.isError()) {
    e.ok = false;
    e.riga = prova.property("lineNumber").toInt();
    e.errore = prova.toString();
    return e;
  }
  // Runs at global level, so function declarations become properties of the global object, where
  // HaRoutine looks. If top-level code fails halfway, what it already did remains done.
  const QJSValue r = m.evaluate(sorgente);
  if (r.isError()) {
    e.ok = false;
    e.riga = r.property("lineNumber").toInt();
    e.errore = r.toString();
  }
  return e;
}

bool ScriptCausali::HaRoutine(const QString& nome) const {
  return motore_ && motore_->globalObject().property(nome).isCallable();
}

ScriptCausali::Esito ScriptCausali::Chiama(const QString& nome, const QJSValueList& argomenti) {
  Esito e;
  if (!HaRoutine(nome)) {
    e.ok = false;
    e.errore = "Routine non trovata: " + nome;
    return e;
  }
  const QJSValue r = motore_->globalObject().property(nome).call(argomenti);
  // An uncaught Error comes back as the call's result, so a routine that returns an Error object
  // is also reported as a failure.
  if (r.isError()) {
    e.ok = false;
    e.riga = r.property("lineNumber").toInt();
    e.errore = r.toString();
    return e;
  }
  // Tied to the current engine: convert it, for example with PerJson, before the next Carica.
  e.valore = r;
  return e;
}

}  // namespace orv::contabilita

#include "ScriptCausali.moc"
