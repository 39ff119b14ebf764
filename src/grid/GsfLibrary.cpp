#include "GsfLibrary.h"

#include <dlfcn.h>

namespace {

template <typename Function>
bool Resolve(void* library, const char* name, Function* function)
{
    *function = reinterpret_cast<Function>(dlsym(library, name));
    return *function != nullptr;
}

} // namespace

const GsfLibrary* GsfLibrary::Get(QString* error)
{
    // Loaded once; a library that is missing stays missing for the process.
    static const GsfLibrary library = [] {
        GsfLibrary loaded;
        loaded.load();
        return loaded;
    }();
    if (!library.m_error.isEmpty()) {
        if (error)
            *error = library.m_error;
        return nullptr;
    }
    return &library;
}

void GsfLibrary::load()
{
    // The build names the library by the soname it was linked against.
    void* library = dlopen(BRENVALE_GSF_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        m_error =
            QStringLiteral("libreria %1 non disponibile").arg(QLatin1String(BRENVALE_GSF_SONAME));
        return;
    }
    // g_object_unref comes from GObject, which libgsf loads: dlsym looks
    // through the library's own dependencies too.
    const bool resolved = Resolve(library, "gsf_output_memory_new", &outputMemoryNew) &&
                          Resolve(library, "gsf_output_memory_get_bytes", &outputMemoryGetBytes) &&
                          Resolve(library, "gsf_outfile_msole_new", &outfileMsoleNew) &&
                          Resolve(library, "gsf_outfile_new_child", &outfileNewChild) &&
                          Resolve(library, "gsf_output_write", &outputWrite) &&
                          Resolve(library, "gsf_output_close", &outputClose) &&
                          Resolve(library, "gsf_output_size", &outputSize) &&
                          Resolve(library, "g_object_unref", &objectUnref);
    if (!resolved)
        m_error = QStringLiteral("libreria %1 incompleta").arg(QLatin1String(BRENVALE_GSF_SONAME));
}
