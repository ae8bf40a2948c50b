/*
 * Defines the upload diagnostics category; its debug messages stay off unless logging rules enable
 * them.
 */
#include "upload/uploadlog.h"

Q_LOGGING_CATEGORY(lcUpload, "tellwick.upload", QtInfoMsg)
