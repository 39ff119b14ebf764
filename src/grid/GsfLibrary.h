#pragma once

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>

#include <QString>

// libgsf's functions that write a compound document, opened when the first
// workbook is written rather than with the program: the library and what it
// pulls in (GIO, libxml2, ...) cost a window that never exports nearly two
// megabytes and a share of its start-up. The pointers have the types the
// library's own headers declare, so a call is checked as a linked one is.
//
// The library stays open for the rest of the process.
class GsfLibrary final
{
public:
    // The loaded library, or null with the reason in error (in Italian, for
    // the message of a failed save). Safe to call from any thread.
    static const GsfLibrary* Get(QString* error = nullptr);

    decltype(&gsf_output_memory_new) outputMemoryNew = nullptr;
    decltype(&gsf_output_memory_get_bytes) outputMemoryGetBytes = nullptr;
    decltype(&gsf_outfile_msole_new) outfileMsoleNew = nullptr;
    decltype(&gsf_outfile_new_child) outfileNewChild = nullptr;
    decltype(&gsf_output_write) outputWrite = nullptr;
    decltype(&gsf_output_close) outputClose = nullptr;
    decltype(&gsf_output_size) outputSize = nullptr;
    decltype(&g_object_unref) objectUnref = nullptr;

private:
    GsfLibrary() = default;
    void load();

    QString m_error;
};
