#pragma once
// The services the later subsystems register on the main data module, one per interface. Each
// interface says once, beside its declaration, what its absence means:
//
//   template <> struct Servizio<ICostiArticoli> : Obbligatorio {
//     static constexpr char nome[] = "ICostiArticoli";
//   };
//     absent, asking for it throws ErroreDati naming the interface;
//
//   template <> struct Servizio<IXMLRecord> : Facoltativo {
//     static constexpr char nome[] = "IXMLRecord";
//     static std::unique_ptr<IXMLRecord> predefinito(TDM_RK& dm);
//   };
//     absent, it answers with its documented default (ServiziPredefiniti.cpp): changes that
//     cannot be made without it still throw, naming it.
#include <memory>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace orv {

class TDM_RK;

template <class I>
struct Servizio;  // specialised beside each interface: an undeclared one does not compile

struct Obbligatorio {};
struct Facoltativo {};

// Throws ErroreDati: "Servizio non disponibile in questa installazione: <nome>."
[[noreturn]] void ServizioAssente(const char* nome);

class RegistroServizi {
 public:
  RegistroServizi() = default;
  RegistroServizi(const RegistroServizi&) = delete;
  RegistroServizi& operator=(const RegistroServizi&) = delete;
  ~RegistroServizi() { svuota(); }

  // Replaces the one registered for I (or its default); a null one removes it.
  template <class I>
  void registra(std::unique_ptr<I> s) {
    static_assert(
        std::is_base_of_v<Obbligatorio, Servizio<I>> || std::is_base_of_v<Facoltativo, Servizio<I>>,
        "register under the interface, not the implementation");
    const std::shared_ptr<void> vecchio = togli(typeid(I));  // goes once the new one is in
    if (s) voci_.push_back({typeid(I), std::shared_ptr<I>(std::move(s)), false});
  }

  // The one registered, null when none was (a default made for I does not count).
  template <class I>
  I* registrato() const {
    const Voce* v = trova(typeid(I));
    return v && !v->predefinito ? static_cast<I*>(v->servizio.get()) : nullptr;
  }

  // The one registered; absent, as Servizio<I> declares.
  template <class I>
  I& servizio(TDM_RK& dm) {
    if (Voce* v = trova(typeid(I))) return *static_cast<I*>(v->servizio.get());
    if constexpr (std::is_base_of_v<Facoltativo, Servizio<I>>) {
      std::shared_ptr<I> d(Servizio<I>::predefinito(dm));
      I& r = *d;
      voci_.push_back({typeid(I), std::move(d), true});
      return r;
    } else {
      static_assert(std::is_base_of_v<Obbligatorio, Servizio<I>>);
      ServizioAssente(Servizio<I>::nome);
    }
  }

  // Destroys them, the last registered first; each is out of the registry before it goes.
  void svuota();

 private:
  struct Voce {
    std::type_index tipo;
    std::shared_ptr<void> servizio;
    bool predefinito = false;
  };
  Voce* trova(std::type_index tipo);
  const Voce* trova(std::type_index tipo) const;
  // Out of the registry, still alive in the answer.
  std::shared_ptr<void> togli(std::type_index tipo);

  std::vector<Voce> voci_;
};

}  // namespace orv
