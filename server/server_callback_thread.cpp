#include "server/server_callback_thread.h"

#include <ace/Guard_T.h>

#include <utility>

#include "runtime/log/log.h"
#include "server/server_callback.h"

namespace sonvik {

CServerCallbackThread::CServerCallbackThread(CServerCallback* callback)
    : CBasicTask(1), callback_(callback), queue_(kQueueCapacity) {}

CServerCallbackThread::~CServerCallbackThread() {
  // The owner stops and joins the thread first; should it not have, it is done here, while the
  // thread's code still exists.
  if (thr_count() > 0 || IsStopRequested()) {
    if (!IsStopRequested()) {
      RequestStop();
    }
    Join();
  }
}

void CServerCallbackThread::StartDispatching() {
  LogTrace("CServerCallbackThread::StartDispatching()");
  ACE_Guard<ACE_Token> dispatch(dispatchLock_);
  {
    ACE_Guard<ACE_Thread_Mutex> state(stateLock_);
    ++connection_;
    connectionLost_ = false;
    stopped_ = false;
    lossDelivered_ = false;
  }
  queue_.Clear();
}

void CServerCallbackThread::StopDispatching() {
  LogTrace("CServerCallbackThread::StopDispatching()");
  ACE_Guard<ACE_Token> dispatch(dispatchLock_);
  {
    ACE_Guard<ACE_Thread_Mutex> state(stateLock_);
    if (connectionLost_ || stopped_) {
      return;
    }
    stopped_ = true;
  }
  queue_.Clear();
}

bool CServerCallbackThread::Admit(Item& item, Item::Kind kind) {
  ACE_Guard<ACE_Thread_Mutex> state(stateLock_);
  if (connectionLost_ || stopped_) {
    return false;
  }
  if (kind == Item::kConnectionLost) {
    connectionLost_ = true;
  }
  item.kind = kind;
  item.connection = connection_;
  return true;
}

void CServerCallbackThread::NotifyConnectionLost() {
  LogTrace("CServerCallbackThread::NotifyConnectionLost()");
  ACE_Guard<ACE_Token> dispatch(dispatchLock_);
  Item item;
  if (Admit(item, Item::kConnectionLost)) {
    queue_.Put(item);
  }
}

void CServerCallbackThread::NotifyIdentification(CFingerprintReplyMessageWithMetaData reply) {
  LogTrace("CServerCallbackThread::NotifyIdentification()");
  ACE_Guard<ACE_Token> dispatch(dispatchLock_);
  Item item;
  item.reply = std::make_shared<const CFingerprintReplyMessageWithMetaData>(std::move(reply));
  if (Admit(item, Item::kReply)) {
    // Waits while the queue is full: the reactor is held back rather than a reply lost.
    queue_.Put(item);
  }
  LogTrace("CServerCallbackThread::NotifyIdentification() > completed");
}

int CServerCallbackThread::RequestStop() {
  CBasicTask::RequestStop();
  // A full queue needs no wake-up: the thread's next take returns at once and sees the stop.
  queue_.TryPut(Item());
  return 0;
}

CServerCallbackThread::Action CServerCallbackThread::Decide(const Item& item) {
  ACE_Guard<ACE_Thread_Mutex> state(stateLock_);
  if (item.kind == Item::kWakeUp || item.connection != connection_ || stopped_) {
    return Action::kDrop;
  }
  if (connectionLost_) {
    // The first item of a lost connection, the loss itself or a reply queued before it, reports
    // the loss; every other is dropped.
    if (lossDelivered_) {
      return Action::kDrop;
    }
    lossDelivered_ = true;
    return Action::kDeliverLoss;
  }
  return item.kind == Item::kReply ? Action::kDeliverReply : Action::kDrop;
}

int CServerCallbackThread::Run() {
  while (!IsStopRequested()) {
    // A fresh item each time: a delivered reply must not stay alive while the thread waits.
    Item item;
    queue_.Get(item);
    if (IsStopRequested()) {
      queue_.Clear();
      break;
    }
    Deliver(Decide(item), item);
  }
  return 0;
}

void CServerCallbackThread::Deliver(Action action, const Item& item) {
  // A callback that throws must not end the thread: the reactor would soon wait on a full queue
  // that nobody empties.
  try {
    switch (action) {
      case Action::kDeliverReply:
        callback_->OnIdentification(*item.reply);
        break;
      case Action::kDeliverLoss:
        callback_->OnConnectionLost();
        break;
      case Action::kDrop:
        break;
    }
  } catch (...) {
  }
}

}  // namespace sonvik
