/*
 * Copies conf.ini's upload settings onto an upload pipeline. Each key that is absent falls back to
 * a default: 4 in parallel, the backoff's own first pause, and the pipeline's default backlog.
 */
#include "station/uploadsettings.h"

#include "station/stationconfig.h"
#include "upload/uploadpipeline.h"

void ApplyUploadSettings(const SettingsFromFile &settings, UploadPipeline &pipeline)
{
    pipeline.setReportUrls(settings.ReportUrls);
    pipeline.setParallel(settings.UploadParallel.value_or(4));
    BackoffSettings backoff;
    backoff.firstMs = settings.UploadFirstPauseMs.value_or(backoff.firstMs);
    if (settings.UploadRetryAfterMaxS)
        backoff.retryAfterCapMs = *settings.UploadRetryAfterMaxS * 1000;
    pipeline.setBackoff(backoff);
    pipeline.setBacklogMegabytes(settings.UploadBacklogMb.value_or(UploadPipeline::DefaultBacklogMegabytes));
}
