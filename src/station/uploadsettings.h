#pragma once

struct SettingsFromFile;
class UploadPipeline;

// conf.ini's upload keys (REPORT_URL_*, UPLOAD_PARALLEL, UPLOAD_BACKOFF_MS, UPLOAD_RETRY_AFTER_MAX,
// UPLOAD_BACKLOG_MB) on an upload pipeline: the station's and a log's upload run the same way.
void ApplyUploadSettings(const SettingsFromFile &settings, UploadPipeline &pipeline);
