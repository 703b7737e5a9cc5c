// The editors' environment.
#include "editors/framework/EditorEnvironment.h"

#include "external/EngineServices.h"

namespace velmoraui::editors {

// The folder callback is asked first and the engine services only when it is unset; units come
// from the engine.
std::string EditorEnvironment::ProjectFolder() const {
  if (projectFolder) return projectFolder();
  return engine.ProjectFolder();
}

velmora::UnitsConverter& EditorEnvironment::Units() const { return engine.Units(); }

}  // namespace velmoraui::editors
