#include "station/selection.h"

#include "kiss/kisslink.h"

Selection::Selection(KissLink &link, Steps steps, QObject *parent)
    : QObject(parent), link_(link), steps_(std::move(steps))
{
}

void Selection::request(const QString &name)
{
    if (running_) {
        waiting_ = name;
        return;
    }
    run(name);
}

void Selection::run(const QString &name)
{
    running_ = true;
    const std::optional<SoundmodemPlan> plan = steps_(name);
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
        const QString next = *waiting_;
        waiting_.reset();
        run(next);
        return;
    }
    emit finished();
}
