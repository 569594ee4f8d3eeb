// The controller interface through which the server drives a controller without knowing it, and
// the scene requests with which a controller talks back to the scene it serves.
//
// The server creates the controller through its factory hook, resets it, dispatches each step
// and pending command to it, and deletes it through the virtual destructor. During a step the
// controller asks the scene for its step counter, object handles and flags, shows texts and sets
// values, over the connection of the scene being served.
//
// A request with a reply fails with myException code 10054 when the scene has closed the
// connection ("error receiving reply from client"), when the reply has another id than 1
// ("wrong reply cmd_id") or when its payload is shorter than what the request takes from it
// ("reply from client too short"); the reply's payload is released on every path. A request
// without a reply does not look at the send's result: a closed connection shows at the next
// request that expects a reply. Send failures other than a closed connection leave a request as
// the myException of send_message. The requests catch nothing themselves.
//
// Thread safety: requests run on the client thread that dispatches a step, while it holds
// "execSemaphore"; the socket is changed only by client threads under the same semaphore.
#pragma once

#include <cstdint>
#include <string>

class myMessage;
class myTcpSocket;

// The code of every failed reply: the client thread that dispatched the step ends itself.
inline constexpr int32_t replyFailureCode = 10054;

class Controller_Server {
  public:
    Controller_Server() = default;
    // The server deletes the controller through it.
    virtual ~Controller_Server() = default;

    Controller_Server(const Controller_Server&) = delete;
    Controller_Server& operator=(const Controller_Server&) = delete;

    // Draws the status screen at the scroll column and row (the keyboard thread).
    virtual void show_status(int32_t* /*column*/, int32_t* /*row*/) {}
    // Brings a new controller into its initial state (the server, after creating it).
    virtual void reset_controller() {}
    // One step of the controller (a scene's message 5).
    virtual void step() {}
    // The command for the next step (a scene's message 15).
    virtual void set_pending_command(int32_t /*command*/) {}
    // Makes sure the net exists (the controller's own threads).
    virtual void ensure_net(int32_t /*flag*/) {}

    // The connection of the scene being served; the client thread sets it before each dispatch.
    myTcpSocket* getSocket() const { return socket_; }
    void setSocket(myTcpSocket* socket) { socket_ = socket; }

    // Asks for the scene's step counter (16): the first 4 payload bytes of the next message
    // that is not an acknowledgement, whatever its id.
    int32_t get_scene_step();

    // Shows a text (22): its bytes and the terminating zero byte.
    void send_text(const std::string& text);

    // Switch on (21, one byte 1) and off (20, one byte 0). The switch changes before the send;
    // the result is its value before.
    bool send_switch_on();
    bool send_switch_off();

    // The handle of an object to read (3) or to write (17) by its path: the first 4 bytes of
    // the reply.
    int32_t get_read_handle(const std::string& path);
    int32_t get_write_handle(const std::string& path);

    // Reads a flag by its handle (4): the reply's first byte, stored as true when it is not 0.
    void get_bool_value(int32_t handle, bool* flag);

    // A data request (8) for the integer: the whole reply payload, which the caller then owns
    // and releases with delete[] (null when the reply had none), and its length when asked.
    void request_data(int32_t request, uint8_t** payload, int32_t* length = nullptr);

    // Writes a value by its handle (18): 12 bytes, the 64-bit float and then the handle.
    void set_double_value(int32_t handle, double value);

  private:
    // Sends a request whose payload borrows the bytes.
    void sendRequest(int32_t cmdId, const void* bytes, int32_t length);

    // Receives the reply to a request into the message; throws the reply failures. With
    // anyId, a reply of any id is taken. The payload must hold at least `needed` bytes.
    void receiveReply(myMessage& reply, bool anyId, int32_t needed);

    myTcpSocket* socket_ = nullptr;
    bool switch_ = false;
};
