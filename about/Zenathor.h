#pragma once
// Exports of the about-window library, called by name (QLibrary) or linked by the programs.
// Each makes a new about window and hands it over: the caller shows it and frees it.
#include <QVariant>

#include "about/TFAbout.h"

#define ZENATHOR_EXPORT __attribute__((visibility("default")))

extern "C" {
ZENATHOR_EXPORT orv::TFAbsAbout* CreateAboutForm(int applicazione, const QVariant* testo1,
                                                 const QVariant* testo2);
ZENATHOR_EXPORT orv::TFAbsAbout* CreateAboutFormXml(int applicazione, const QVariant* testo1,
                                                    const QVariant* testo2, int opzione1,
                                                    int opzione2);
ZENATHOR_EXPORT orv::TFAbsAbout* CreateAboutFormAppData(int applicazione, const QVariant* testo1,
                                                        const QVariant* testo2, int opzione);
}

namespace orv {
// Signatures for hosts that resolve the exports by name.
using CreateAboutFormFn = TFAbsAbout* (*)(int, const QVariant*, const QVariant*);
using CreateAboutFormXmlFn = TFAbsAbout* (*)(int, const QVariant*, const QVariant*, int, int);
using CreateAboutFormAppDataFn = TFAbsAbout* (*)(int, const QVariant*, const QVariant*, int);
}  // namespace orv
