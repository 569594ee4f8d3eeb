// The record of one connection of the server, and of the server's own two threads: the record
// "__main_thread" that the accept thread gets as its parameter, and the listener record of the
// listening socket.
//
// A client record owns its connection's socket and its event; the listener record's socket
// belongs to the accept thread. Only the listener record uses its clients list.
//
// Thread safety: a record is made and filled by the accept thread and then read by its client
// thread; stop_server frees it after the client threads have ended.
#pragma once

#include <atomic>
#include <list>
#include <string>

class Controller_Server;
class myEvent;
class mySemaphore;
class myTcpSocket;

class ClientRecord {
  public:
    // Makes the record's event (unnamed, manual reset, no callback, not signalled) and an empty
    // clients list.
    ClientRecord(myTcpSocket* socket, mySemaphore* coutSemaphore, mySemaphore* execSemaphore,
                 std::atomic<Controller_Server*>* controller, const std::string& name);
    // Deletes the event. The socket is deleted by whoever owns it (stop_server for clients).
    ~ClientRecord();

    ClientRecord(const ClientRecord&) = delete;
    ClientRecord& operator=(const ClientRecord&) = delete;

    std::atomic<Controller_Server*>* getController() const { return controller_; }
    mySemaphore* getCoutSemaphore() const { return coutSemaphore_; }
    mySemaphore* getExecSemaphore() const { return execSemaphore_; }
    myTcpSocket* getSocket() const { return socket_; }
    std::string getName() const { return name_; }
    myEvent* getEvent() const { return event_; }

    void addClient(ClientRecord* client) { clients_.push_back(client); }
    std::size_t getClientCount() const { return clients_.size(); }
    const std::list<ClientRecord*>& getClients() const { return clients_; }

  private:
    std::atomic<Controller_Server*>* controller_;
    mySemaphore* coutSemaphore_;
    mySemaphore* execSemaphore_;
    myTcpSocket* socket_;
    std::string name_;
    std::list<ClientRecord*> clients_;
    myEvent* event_;
};
