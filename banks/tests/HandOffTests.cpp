// The hand-off from a second start to the running main panel: the panel takes each
// request and carries the requests out in the order they came, one at a time; a start
// with no panel to hand over to says so; a priority the card refuses is told.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "BankFixture.h"
#include "HandOff.h"
#include "Messages.h"
#include "PanelFixture.h"
#include "cardmodel/DeviceRequests.h"

namespace {

using namespace tessaly_test;
using tessaly::CHandOffQueue;
using tessaly::SHandOffRequest;

class HandOff : public CPanelTest {
protected:
    std::string Caption() const { return "Tessaly test " + Suffix(); }
    // Slot `slot`'s name and priority as the card holds them.
    std::pair<std::string, uint32_t> Slot(int slot) {
        tessaly::SCardCaps caps;
        EXPECT_EQ(dsp_.BankGetCaps(&caps), 0);
        return {caps.slots[slot].slot < 0 ? "" : caps.slots[slot].name, caps.slots[slot].priority};
    }
};

TEST_F(HandOff, EmptyingIsCarriedOutBeforeTheBankThatCameWithIt) {
    const fixture::TempBankFile old("handoff-old-" + Suffix() + ".94b", fixture::SmallBank("OLDBANK1", 1));
    const fixture::TempBankFile fresh("handoff-fresh-" + Suffix() + ".94b", fixture::SmallBank("FRESHBNK", 2));
    ASSERT_TRUE(old.Written() && fresh.Written());
    ASSERT_EQ(Card().LoadBank(old.WidePath()), 0);
    OpenPanel();
    ASSERT_EQ(tessaly::FindMainPanel(Caption()), panel_->GetSafeHwnd());
    tessaly::SStartupRequest request;
    request.emptyMemory = true;
    request.bankPath = fresh.Path();
    request.priority = 7;
    ASSERT_TRUE(tessaly::HandOffRequest(Caption(), request, 5000));
    // Slot 0 is free for the fresh bank only once the old one is gone.
    EXPECT_EQ(Slot(0), std::make_pair(std::string("FRESHBNK"), 7u));
    EXPECT_EQ(Slot(1).first, "");
}

TEST_F(HandOff, NoPanelMeansTheRequestIsNotHandedOver) {
    tessaly::SStartupRequest request;
    request.bankPath = "c:\\banks\\gm.94b";
    EXPECT_EQ(tessaly::FindMainPanel(Caption()), nullptr);
    EXPECT_FALSE(tessaly::HandOffRequest(Caption(), request, 300));
}

TEST_F(HandOff, APriorityTheCardRefusesIsTold) {
    const fixture::TempBankFile bank("handoff-prio-" + Suffix() + ".94b", fixture::SmallBank("PRIOBANK", 3));
    ASSERT_TRUE(bank.Written());
    OpenPanel();
    ResetBoxes();
    // Loading writes nothing through the library; the priority's table writes fail.
    Card().FailNext(cardmodel::kRequestWriteBlock, kLibraryBlockTries, 0);
    panel_->Downloader().SendMessage(UM_LOADBANK, reinterpret_cast<WPARAM>(bank.Path().c_str()), 9);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Can't set the priority of sound bank \"" + bank.Path() +
                                                   "\" to 9..."});
    EXPECT_EQ(Slot(0), std::make_pair(std::string("PRIOBANK"), 3u));
}

TEST(HandOffQueue, RequestsAddedWhileOneIsCarriedOutWaitTheirTurn) {
    CHandOffQueue queue;
    std::vector<std::string> done;
    queue.Add({false, "first", 1});
    queue.Drain([&](const SHandOffRequest& request) {
        done.push_back(request.path);
        if (request.path == "first") {
            // Another start's request arrives through a message loop inside this one.
            queue.Add({true, "second", -1});
            queue.Drain([&](const SHandOffRequest&) { done.push_back("nested"); });
        }
    });
    EXPECT_EQ(done, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(queue.Empty());

    // A request whose carrying out throws leaves the queue able to go on.
    queue.Add({false, "throws", 1});
    queue.Add({false, "after", 1});
    EXPECT_THROW(queue.Drain([](const SHandOffRequest& r) {
        if (r.path == "throws")
            throw std::runtime_error("load failed");
    }),
                 std::runtime_error);
    done.clear();
    queue.Drain([&](const SHandOffRequest& request) { done.push_back(request.path); });
    EXPECT_EQ(done, std::vector<std::string>{"after"});
}

} // namespace
