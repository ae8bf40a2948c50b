// Following passes through a day of two satellites whose passes alternate and overlap.
#include "passes/passfollower.h"
#include "samplesets.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace {

constexpr UtcSeconds From = 1663596000;  // 2022-09-19 14:00:00 UTC
// Three hours, which is long enough for the four passes the first test expects.
constexpr UtcSeconds To = From + 3 * 3600;

OrbitalElements Ao7Elements()
{
    OrbitalElements e;
    // Day 262 of 2022 is 19 September, the day of the test window, so propagation runs only hours
    // from the epoch.
    e.Epoch = 22262.15413032;
    e.Inclination = 101.8523;
    e.RaanAtEpoch = 236.9478;
    e.Eccentricity = 0.0012312;
    e.ArgPerigeeAtEpoch = 134.6427;
    e.MeanAnomalyAtEpoch = 333.2012;
    e.MeanMotion = 12.53651927;
    e.MeanMotionDot = -0.00000041;
    return e;
}

const NamedElements Iss{IssName, IssElements()};
const NamedElements Ao7{"AO-7", Ao7Elements()};
// A name outside the candidates with default elements, used as a selection that lets the follower
// choose the first candidate up.
const NamedElements Nothing{"NOTHING", OrbitalElements{}};

QDateTime At(UtcSeconds t)
{
    return QDateTime::fromSecsSinceEpoch(t, QTimeZone::utc());
}

// One choice the follower made: the tick it came on and the name it emitted; the defaulted == lets
// whole lists be compared.
struct Choice {
    UtcSeconds time;
    std::string name;
    friend bool operator==(const Choice &, const Choice &) = default;
};

class PassFollowerTest : public ::testing::Test {
protected:
    PassFollowerTest()
    {
        follower.setEnabled(true);
        follower.setCandidates({Iss, Ao7});
        // Holds the last name chosen; tests clear it before a tick, so an empty string means that
        // tick chose nothing.
        QObject::connect(&follower, &PassFollower::choose, [this](const QString &name) { chosen = name.toStdString(); });
        QObject::connect(&follower, &PassFollower::eventLine, [this](const QString &line) { lines << line; });
    }

    PassFollower follower{Munich};
    std::string chosen;
    QStringList lines;
};

// Every second from 14:00 to 17:00, the chosen satellite becoming the selected one at once.
TEST_F(PassFollowerTest, ChoosesEachPassAndNeverLeavesASatelliteStillUp)
{
    const std::vector<PassRow> passes = FindPassesOfAll({Iss, Ao7}, Munich, From, To);
    ASSERT_EQ(passes.size(), 4u);  // AO-7, ISS, AO-7 and the ISS rising before that AO-7 sets
    // The fourth pass starts before the third ends: this is the overlap that the moment cases
    // below tick into.
    ASSERT_LT(passes[3].Aos, passes[2].Los);

    NamedElements selected = Iss;
    std::vector<Choice> choices;
    for (UtcSeconds t = From; t <= To; ++t) {
        chosen.clear();
        follower.tick(At(t), selected, false);
        if (!chosen.empty()) {
            choices.push_back({t, chosen});
            // There are only two candidates, so any name other than the ISS's is AO-7.
            selected = chosen == Iss.Name ? Iss : Ao7;
        }
    }
    // The last choice comes one second after AO-7 sets and not when the ISS rises: while the
    // selected AO-7 is still up, the ISS is not chosen.
    const std::vector<Choice> expected = {{passes[0].Aos, "AO-7"}, {passes[1].Aos, IssName},
                                          {passes[2].Aos, "AO-7"}, {passes[2].Los + 1, IssName}};
    EXPECT_EQ(choices.size(), expected.size());
    for (std::size_t i = 0; i < std::min(choices.size(), expected.size()); ++i) {
        EXPECT_EQ(choices[i].time, expected[i].time) << i;
        EXPECT_EQ(choices[i].name, expected[i].name) << i;
    }
    // One line per choice, one per gap naming the next pass.
    ASSERT_EQ(lines.size(), 4 + 3) << lines.join(u'\n').toStdString();
    // At 14:00 nothing is up, so the first line names the next pass instead of a choice.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("following passes: nothing up; next pass AO-7 at 2022-09-19 14:41:12 UTC, max elevation ")));
    EXPECT_EQ(lines[1].left(lines[1].indexOf(QStringLiteral(", elevation"))), QStringLiteral("following passes: AO-7 chosen"));
    EXPECT_TRUE(lines[1].endsWith(At(passes[0].Los).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" UTC")))
        << lines[1].toStdString();
}

struct MomentCase {
    const char *what;
    UtcSeconds offsetInOverlap;  // seconds after the ISS rises during the AO-7 pass
    std::vector<NamedElements> candidates;
    NamedElements selected;
    bool busy;
    std::string expected;  // empty: no choice
};

class FollowerMoment : public PassFollowerTest, public ::testing::WithParamInterface<MomentCase> {};

TEST_P(FollowerMoment, ChoosesFirstCandidateUpUnlessTheSelectedIsUpOrBusy)
{
    const MomentCase &c = GetParam();
    const std::vector<PassRow> passes = FindPassesOfAll({Iss, Ao7}, Munich, From, To);
    follower.setCandidates(c.candidates);
    // A single tick 5 s into the overlap, when both satellites are up.
    follower.tick(At(passes[3].Aos + c.offsetInOverlap), c.selected, c.busy);
    EXPECT_EQ(chosen, c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Overlap, FollowerMoment,
    ::testing::Values(MomentCase{"catalogue order decides", 5, {Iss, Ao7}, Nothing, false, IssName},
                      MomentCase{"the other order", 5, {Ao7, Iss}, Nothing, false, "AO-7"},
                      MomentCase{"the selected one is up", 5, {Iss, Ao7}, Ao7, false, ""},
                      MomentCase{"a selection is under way", 5, {Iss, Ao7}, Nothing, true, ""},
                      MomentCase{"no candidates", 5, {}, Nothing, false, ""}),
    [](const ::testing::TestParamInfo<MomentCase> &info) { return std::to_string(info.index); });

// The operator picks the ISS while AO-7 is followed and the ISS is down: it is kept for the hold
// time, then AO-7, still up, is followed again.
TEST_F(PassFollowerTest, AHandChoiceNotUpIsKeptForTheHoldTimeThenFollowingResumes)
{
    follower.setHoldMinutes(5);
    const std::vector<PassRow> passes = FindPassesOfAll({Iss, Ao7}, Munich, From, To);
    const PassRow &ao7 = passes[0];
    ASSERT_EQ(ao7.Satellite, "AO-7");
    // The AO-7 pass lasts more than 8 minutes, so the 5-minute hold ends while AO-7 is still up.
    ASSERT_GT(ao7.Los - ao7.Aos, 8 * 60);
    ASSERT_GT(passes[1].Aos, ao7.Los) << "the ISS is down all through";
    const UtcSeconds byHand = ao7.Aos + 60;
    NamedElements selected = Iss;
    std::vector<Choice> choices;
    // Starting 5 s before AOS lets the loop see the choice made exactly at AOS.
    for (UtcSeconds t = ao7.Aos - 5; t <= ao7.Los; ++t) {
        if (t == byHand)
            selected = Iss;
        chosen.clear();
        follower.tick(At(t), selected, false);
        if (!chosen.empty()) {
            choices.push_back({t, chosen});
            selected = chosen == IssName ? Iss : Ao7;
        }
    }
    // The hand choice itself makes no choice; AO-7 is chosen again exactly 300 s after it.
    EXPECT_EQ(choices, (std::vector<Choice>{{ao7.Aos, "AO-7"}, {byHand + 5 * 60, "AO-7"}}));
    EXPECT_TRUE(lines.contains(QStringLiteral("following passes: ISS (ZARYA) chosen by hand, kept for 5 minutes (until %1 UTC) "
                                              "or, should it rise, until its pass ends")
                                   .arg(At(byHand + 5 * 60).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))))
        << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("following passes resumed: ISS (ZARYA), chosen by hand, was kept for 5 minutes")));
}

// Picked while it is up, the ISS is kept until its own pass ends, then following resumes.
TEST_F(PassFollowerTest, AHandChoiceThatIsUpIsKeptUntilItsPassEnds)
{
    const std::vector<PassRow> passes = FindPassesOfAll({Iss, Ao7}, Munich, From, To);
    const PassRow &iss = passes[3];
    ASSERT_EQ(iss.Satellite, IssName);
    const UtcSeconds los = FindPasses(IssElements(), Munich, iss.Aos, iss.Aos + 3600).front().Los;
    follower.tick(At(iss.Aos + 4), Ao7, false); // AO-7 followed
    // Because the tick before found AO-7 selected, the ISS showing up as selected here counts as a
    // hand choice.
    follower.tick(At(iss.Aos + 5), Iss, false); // the operator picks the ISS
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last(), QStringLiteral("following passes: ISS (ZARYA) chosen by hand, kept until its pass ends (LOS expected %1 UTC)")
                                .arg(At(los).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    // At LOS itself the pass still counts as up, so nothing is chosen until the second after.
    follower.tick(At(los), Iss, false);
    EXPECT_TRUE(chosen.empty());
    follower.tick(At(los + 1), Iss, false);
    EXPECT_TRUE(lines.contains(QStringLiteral("following passes resumed: the pass of ISS (ZARYA), chosen by hand, has ended")))
        << lines.join(u'\n').toStdString();
}

TEST_F(PassFollowerTest, SwitchedOffChoosesNothing)
{
    follower.setEnabled(false);
    const std::vector<PassRow> passes = FindPassesOfAll({Iss, Ao7}, Munich, From, To);
    // A pass is up and nothing is selected, yet a switched-off follower neither chooses nor logs.
    follower.tick(At(passes[0].Aos + 10), Nothing, false);
    EXPECT_TRUE(chosen.empty());
    EXPECT_TRUE(lines.isEmpty());
}

} // namespace
