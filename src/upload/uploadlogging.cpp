/*
 * Defines the upload diagnostics category with debug output off by default, info and above on.
 */
#include "upload/uploadlogging.h"

Q_LOGGING_CATEGORY(lcUpload, "tellwick.upload", QtInfoMsg)
