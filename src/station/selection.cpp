#include "station/selection.h"

#include "kiss/kisslink.h"

Selection::Selection(KissLink &link, Steps steps, QObject *parent)
    : QObject(parent), link_(link), steps_(std::move(steps))
{
}

void Selection::request(const QString &name, SelectionOrigin origin)
{
    if (running_) {
        waiting_ = Request{name, origin};
        return;
    }
    run(Request{name, origin});
}

void Selection::run(const Request &request)
{
    running_ = true;
    const std::optional<SoundmodemPlan> plan = steps_(request.name, request.origin);
    if (plan)
        link_.switchSoundmodem(*plan, [this] { afterRun(); });
    else
        afterRun();
}

void Selection::afterRun()
{
    emit ran();
    running_ = false;
    if (waiting_) {
        const Request next = *waiting_;
        waiting_.reset();
        run(next);
        return;
    }
    emit finished();
}
