/*
 * Stores the pointers and name handed in by the accept thread and owns the one event, which is
 * made here and deleted in the destructor.
 */
#include "server/client_record.h"

#include "runtime/my_event.h"

ClientRecord::ClientRecord(myTcpSocket* socket, mySemaphore* coutSemaphore,
                           mySemaphore* execSemaphore, std::atomic<Controller_Server*>* controller,
                           const std::string& name)
    : controller_(controller),
      coutSemaphore_(coutSemaphore),
      execSemaphore_(execSemaphore),
      socket_(socket),
      name_(name),
      event_(new myEvent("", nullptr, 0)) {}

ClientRecord::~ClientRecord() {
    delete event_;
}
