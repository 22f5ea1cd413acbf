/*
 * Leads libjpeg's fatal errors into an ErrorTrap, because error_exit must not return to libjpeg;
 * lack of memory is noted first, and warnings and trace messages are dropped unless a user
 * replaces emit_message.
 */
#pragma once

#include "kit/Result.h"
#include "kit/codecs/io/ErrorTrap.h"

#include <windows.h>

#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

namespace kit {

/// libjpeg's error handling: silent, and ending in the trap.
struct JpegErrors : jpeg_error_mgr
{
    JpegErrors()
    {
        jpeg_std_error(this);
        error_exit = [](j_common_ptr codec) {
            if (codec->err->msg_code == JERR_OUT_OF_MEMORY)
                NoteLibraryLackOfMemory();
            static_cast<JpegErrors*>(codec->err)->trap.Spring();
        };
        emit_message = [](j_common_ptr, int) {};
    }

    ErrorTrap trap;
};

} // namespace kit
