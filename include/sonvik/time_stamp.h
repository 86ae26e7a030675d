/*
 * time_stamp.h: the date-and-time object that the Sonvik module exports beside its query
 * function.
 *
 *   TimeStamp* stamp = TimeStamp::Create(2005, 3, 7, 14, 5, 9, 2);   14:05:09.2 on 7 March 2005
 *   int year = stamp->GetYear();
 *   stamp->SetTime(25, 0, 0, 0);                                     moves on to 8 March, 01:00
 *   TimeStamp::Destroy(stamp);                                       stamp is null again
 *
 * Time below the second is exchanged in tenths (one unit is 100 milliseconds).
 *
 * Ownership and threads: the caller owns what Create returns until it passes it to Destroy; the
 * object must not be deleted any other way (the destructor is protected). An object is a plain
 * value with no shared state: different objects may be used on different threads at the same
 * time, one object by one thread at a time. Create and Destroy may be called from any thread.
 *
 * The order of the virtual functions below (the destructor first, then the getters and the two
 * setters) is part of the module's binary interface.
 */
#ifndef SONVIK_TIME_STAMP_H
#define SONVIK_TIME_STAMP_H

#if defined(__GNUC__)
#define SONVIK_TIME_STAMP_EXPORT __attribute__((visibility("default")))
#else
#define SONVIK_TIME_STAMP_EXPORT
#endif

class SONVIK_TIME_STAMP_EXPORT TimeStamp {
 protected:
  /* The first entry of the table of virtual functions. Protected: objects are freed through
   * Destroy, never by delete. */
  virtual ~TimeStamp();

 public:
  TimeStamp();
  /* The class has no data: copying copies nothing. */
  TimeStamp(const TimeStamp& other);
  TimeStamp& operator=(const TimeStamp& other);

  /* A new object holding the seven values as given, unchecked and uncarried (2005-02-30 stays
   * 2005-02-30 until a setter is called). Null when its memory cannot be had. */
  static TimeStamp* Create(int year, int month, int day, int hour, int minute, int second,
                           int tenths);
  /* Frees a non-null object made by Create and sets the caller's pointer to null; a null pointer
   * is left alone. */
  static void Destroy(TimeStamp*& stamp);

  virtual int GetYear() const = 0;
  virtual int GetMonth() const = 0;
  virtual int GetDay() const = 0;
  virtual int GetHour() const = 0;
  virtual int GetMinute() const = 0;
  virtual int GetSecond() const = 0;
  /* The milliseconds divided by 100, truncated: 999 ms gives 9. */
  virtual int GetTenths() const = 0;
  /* Keeps the time of day. An invalid date (2005-02-30) becomes 0001-01-01; every date of the
   * Gregorian calendar in the years -2147483648 to 2147483647 (no year 0) is kept. */
  virtual void SetDate(int year, int month, int day) = 0;
  /* Keeps the date and carries: 25 hours moves to the next day, 15 tenths adds a second, and the
   * whole days of any four values move the date exactly (SetTime(2147483647, 60, 0, 0), 2^31
   * hours, moves it 89478485 days on, to 08:00:00.0). A stored date that is not valid becomes
   * 0001-01-01. A time that would carry the date past 31 December 2147483647 stops at 23:59:59.9
   * of that day; one before 1 January -2147483648, at 00:00:00.0. */
  virtual void SetTime(int hour, int minute, int second, int tenths) = 0;
};

#endif /* SONVIK_TIME_STAMP_H */
