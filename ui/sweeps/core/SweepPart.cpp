/*
 * Supplies what the sweep layer adds to the program: a factory that fills a parameter catalogue
 * over one StartMain, and the settings file name. The catalogue's accessors hold a plain pointer,
 * so that program must outlive them.
 */
#include "sweeps/core/SweepPart.h"

#include <memory>

#include "sweeps/core/SweepParams.h"
#include "sweeps/core/SweepSetup.h"

namespace velmoraui {

SweepPart ProgramSweepPart() {
  SweepPart part;
  part.makeCatalogue = [](StartMain& program) -> std::shared_ptr<CSweepParams> {
    StartMain* p = &program;
    auto catalogue = std::make_shared<CSweepParams>(
        SweepEngineAccess{[p]() -> const ModuleRefs& { return p->Modules(); },
                          [p]() -> velmora::UnitsConverter& { return p->Units(); }});
    MSweep::ParamCatalogueCreate(*catalogue);
    return catalogue;
  };
  part.settingsFileName = SweepSetup::kSettingsFileName;
  return part;
}

}  // namespace velmoraui
