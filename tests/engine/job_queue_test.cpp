/*
 * Tests TJobQueue, which hands file records from a producer to a consumer one at a time, in push
 * order and with their Next link cleared. A pushed end marker makes Pop return null, but only
 * after every queued record. Pop blocks until a record, the end or a stop request arrives. The
 * single-thread cases pin down ordering and the end. The threaded cases check that a consumer on
 * another thread gets every record exactly once, whether records are pushed singly or as whole
 * chains, and that a stopped consumer leaves later records with the queue.
 */
#include "engine/job_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stop_token>
#include <thread>
#include <vector>

namespace tw {
namespace {

// The record's sequence number travels in Size; library records carry fiLibrary.
TFileInfosPtr Record(uint64_t id, bool library = false) {
  TFileInfosPtr record = NewFileInfos();
  record->Size = id;
  record->Flags = library ? fiLibrary : 0;
  return record;
}

TEST(JobQueue, HandsRecordsOutInPushOrderThenTheEndForEver) {
  TJobQueue queue;
  for (uint64_t id = 1; id <= 3; ++id) queue.Push(Record(id));
  queue.PushEnd();
  // Finished is already true while three records still wait, so it reports that the end was
  // pushed, not that the queue is empty.
  EXPECT_TRUE(queue.Finished());
  for (uint64_t id = 1; id <= 3; ++id) {
    TFileInfosPtr record = queue.Pop();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Size, id);
    EXPECT_EQ(record->Next, nullptr) << "a popped record must not reach into the queue";
  }
  // Reading the end does not use it up, so a second Pop returns null at once instead of blocking.
  EXPECT_EQ(queue.Pop(), nullptr);
  EXPECT_EQ(queue.Pop(), nullptr) << "the end stays the end";
}

TEST(JobQueue, RecordsQueuedBehindTheEndMarkerAreStillHandedOut) {
  // The end marker pushed before the last record must not make the record vanish.
  TJobQueue queue;
  queue.Push(Record(1));
  queue.PushEnd();
  queue.Push(Record(2));
  EXPECT_EQ(queue.Pop()->Size, 1u);
  EXPECT_EQ(queue.Pop()->Size, 2u);
  EXPECT_EQ(queue.Pop(), nullptr);
}

TEST(JobQueue, ConsumerOnAnotherThreadGetsEveryRecordOnceInOrderFreshFirst) {
  constexpr uint64_t kFresh = 20000;
  constexpr uint64_t kLibrary = 5000;
  auto queue = std::make_shared<TJobQueue>();
  std::vector<TFileInfosPtr> received;
  std::thread consumer([queue, &received] {
    while (TFileInfosPtr record = queue->Pop()) received.push_back(std::move(record));
  });
  std::thread producer([queue] {
    // Ids run from 0, so record i must land at received[i]; ids 20000 to 24999 carry fiLibrary,
    // and the final loop checks that the flag travels with them.
    for (uint64_t id = 0; id < kFresh + kLibrary; ++id) {
      queue->Push(Record(id, id >= kFresh));
      if (id % 1000 == 0) std::this_thread::yield();  // let the consumer run dry now and then
    }
    queue->PushEnd();
  });
  // received is written only by the consumer, and joining both threads before the checks makes
  // those writes visible here.
  producer.join();
  consumer.join();
  ASSERT_EQ(received.size(), kFresh + kLibrary);
  for (uint64_t id = 0; id < received.size(); ++id) {
    ASSERT_EQ(received[id]->Size, id);
    ASSERT_EQ((received[id]->Flags & fiLibrary) != 0, id >= kFresh);
  }
}

TEST(JobQueue, ChainsPushedWholeKeepTheirOrderAmongSinglesBeforeTheEnd) {
  // The consumer waits in between, so every push may have to wake it.
  constexpr uint64_t kChainSizes[] = {1, 0, 64, 3, 500};
  auto queue = std::make_shared<TJobQueue>();
  std::vector<uint64_t> received;
  std::thread consumer([queue, &received] {
    while (TFileInfosPtr record = queue->Pop()) {
      EXPECT_EQ(record->Next, nullptr) << "a popped record must not reach into the queue";
      received.push_back(record->Size);
    }
  });
  uint64_t id = 0;
  // Ids run: chain 0, single 1; empty chain, single 2; chain 3–66, single 67; chain 68–70, single
  // 71; chain 72–571, single 572; 573 in all. The empty chain must add nothing and must not end
  // the queue.
  for (const uint64_t size : kChainSizes) {
    TFileChain chain;
    for (uint64_t i = 0; i < size; ++i) chain.Append(Record(id++));
    queue->PushChain(std::move(chain));
    EXPECT_TRUE(chain.Empty()) << "the records now belong to the queue";
    queue->Push(Record(id++));
    std::this_thread::yield();
  }
  queue->PushEnd();
  consumer.join();
  ASSERT_EQ(received.size(), id);
  for (uint64_t i = 0; i < received.size(); ++i) ASSERT_EQ(received[i], i);
  EXPECT_TRUE(queue->Finished());
  EXPECT_EQ(queue->Pop(), nullptr);
}

TEST(JobQueue, PopWaitsForARecordInsteadOfReturningTheEndEarly) {
  TJobQueue queue;
  std::atomic<bool> returned{false};
  TFileInfosPtr got;
  std::thread consumer([&] {
    got = queue.Pop();
    returned = true;
  });
  // The sleep can only catch a Pop that returns early; it cannot prove that Pop waits.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(returned.load()) << "Pop came back with nothing queued and no end";
  queue.Push(Record(7));
  consumer.join();
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->Size, 7u);
}

TEST(JobQueue, EndMarkerReleasesABlockedConsumer) {
  TJobQueue queue;
  // got starts non-null so that the check below shows Pop really returned null.
  TFileInfosPtr got = Record(99);
  std::thread consumer([&] { got = queue.Pop(); });
  queue.PushEnd();
  consumer.join();
  EXPECT_EQ(got, nullptr);
}

TEST(JobQueue, StopReleasesABlockedConsumerAndLaterRecordsDieWithTheQueue) {
  // A cancelled grouping stops waiting although the enumeration has not pushed its end
  // yet; the records the enumeration still pushes are freed by the queue (checked by the
  // leak sanitizer), which lives until the producer has let go of it.
  auto queue = std::make_shared<TJobQueue>();
  std::stop_source stop;
  TFileInfosPtr got = Record(99);
  std::thread consumer([queue, &got, token = stop.get_token()] { got = queue->Pop(token); });
  // The stop may land before or after the consumer enters Pop; either way Pop(token) must return
  // null.
  stop.request_stop();
  consumer.join();
  EXPECT_EQ(got, nullptr);

  // main's pointer is moved into the producer, so the producer holds the last reference and its
  // reset must destroy the queue.
  std::weak_ptr<TJobQueue> watch = queue;
  std::thread producer([queue = std::move(queue)]() mutable {
    for (uint64_t id = 0; id < 100; ++id) queue->Push(Record(id));
    queue->PushEnd();
    // The 100 records pushed after the consumer stopped are all still held; the end marker is not
    // counted.
    EXPECT_EQ(queue->Count(), 100u);
    queue.reset();
  });
  producer.join();
  EXPECT_TRUE(watch.expired());
}

TEST(JobQueue, StopDoesNotHideARecordThatIsAlreadyThere) {
  TJobQueue queue;
  queue.Push(Record(1));
  std::stop_source stop;
  stop.request_stop();
  // A record that is already queued wins over a stop that was already requested.
  TFileInfosPtr got = queue.Pop(stop.get_token());
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->Size, 1u);
}

}  // namespace
}  // namespace tw
